#pragma once
// The regional settings of the workstation: how numbers and dates are written and read.
// One value is current for the whole process (taken from the system locale, overridable by
// the host's settings); every number and date of the client goes through it. Functions that
// format or parse take the settings explicitly; the overloads without them use the current
// value.
//
// Patterns follow the notation of the quotation file's documentation:
//   numbers  "#,##0.00", "#,##0.000", "#,##0.00000": '0' a digit always written, '#' a digit
//            written when needed, ',' before the decimal point groups the integer digits in
//            threes, '.' the decimal separator followed by the exact number of decimals.
//   dates    "d"/"dd" day, "m"/"mm" month, "yy"/"yyyy" year, "/" the date separator; any
//            other character stands for itself. "ddmmyyyy" and "dd/mm/yyyy" are the two the
//            quotation file uses.

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringView>

namespace sup {

/// The order of day, month and year in a short date.
enum class DateOrder { DMY, MDY, YMD };

struct FormatSettings {
  QChar decimalSeparator = u',';
  /// A null QChar means no grouping at all.
  QChar thousandSeparator = u'.';
  QChar dateSeparator = u'/';
  DateOrder shortDateOrder = DateOrder::DMY;
  /// How a date is shown to the user (a date pattern as above).
  QString shortDateFormat = QStringLiteral("dd/mm/yyyy");

  /// Brazilian Portuguese: 1.234,50 and 15/03/2024.
  static FormatSettings ptBR();
  /// US English: 1,234.50 and 3/15/2024.
  static FormatSettings enUS();
  /// The settings of a locale (QLocale::system() for the workstation). The date separator
  /// and order come from the locale's short date format; the year is always written with
  /// four digits.
  static FormatSettings fromLocale(const QLocale& locale);
  /// The workstation's settings before its settings file's overrides: the number separators
  /// of the system locale, and dates as the buyers read them (15/03/2024) whatever the
  /// locale, so that a workstation set up in another language shows and reads the same dates.
  static FormatSettings workstation();

  /// These settings with the host's overrides applied. Keys: "decimal", "thousands",
  /// "dateSeparator" (one character each), "dateOrder" ("DMY", "MDY" or "YMD", any letter
  /// case), "shortDateFormat" (a date pattern). An empty value leaves its setting alone.
  /// Changing the date order without giving a format rearranges the format. Throws
  /// EConvertError for an unknown key, a bad value, or equal decimal and thousands
  /// separators.
  FormatSettings overridden(const QMap<QString, QString>& overrides) const;

  bool operator==(const FormatSettings&) const = default;
};

/// The process-wide settings; the workstation's until setFormatSettings is called.
FormatSettings formatSettings();
void setFormatSettings(const FormatSettings& settings);

/// A number by a pattern. Rounding: the double is taken as the shortest decimal that reads
/// back as the same double (the double nearest 2.675 lies a little below it, yet reads as
/// 2.675), which is the number the user typed or the cell shows, and that decimal is rounded
/// half away from zero to the pattern's decimals: 2.675 gives 2,68, -2.675 gives -2,68,
/// 1.005 gives 1,01. A result that rounds to zero carries no minus sign. Throws EConvertError for an
/// infinite or NaN value; throws std::invalid_argument for a pattern outside the notation.
QString FormatFloat(QStringView pattern, double value, const FormatSettings& settings);
QString FormatFloat(QStringView pattern, double value);

/// A date by a pattern. Throws EConvertError for an invalid date or a year outside
/// 1-9999; std::invalid_argument for a pattern outside the notation.
QString FormatDate(QStringView pattern, QDate date, const FormatSettings& settings);
QString FormatDate(QStringView pattern, QDate date);

/// A number as the user writes it: blanks around it, a sign, integer digits (grouped in
/// threes by the thousands separator, or not grouped at all), the decimal separator and
/// decimals, an exponent ("1,5E3"). Throws EConvertError ("'abc' não é um número válido.").
double StrToFloat(const QString& text, const FormatSettings& settings);
double StrToFloat(const QString& text);

/// A number typed as text by someone else (a price in a supplier's workbook), read only
/// where it cannot be misread: blanks around it (the no-break space included), a sign,
/// digits, the decimal separator and decimals. The thousands separator is taken only in
/// groups of three that are followed by the decimal separator ("1.234,56"); without the
/// decimal separator a thousands separator is refused, since "12.500" or "0.350" may well
/// mean 12,5 or 0,35. No exponent. Throws EConvertError as StrToFloat does.
double StrToFloatStrict(const QString& text, const FormatSettings& settings);
double StrToFloatStrict(const QString& text);

/// A short date in the settings' order with the settings' date separator, blanks around it
/// allowed: day and month with one or two digits, the year with four digits or with two
/// (00-49 is 2000-2049, 50-99 is 1950-1999). Throws EConvertError
/// ("'abc' não é uma data válida.").
QDate StrToDate(const QString& text, const FormatSettings& settings);
QDate StrToDate(const QString& text);

}  // namespace sup
