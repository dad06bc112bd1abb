/*
 * Checks the conversion of numbers and dates to and from text under given regional settings. Most
 * tests walk a table of cases, many of them under both ptBR and enUS, where nullopt or an invalid
 * QDate stands for an expected EConvertError. Unreadable text and values that cannot be shown
 * raise EConvertError, while a pattern the formatter does not support raises
 * std::invalid_argument. Settings are plain values: overridden() returns a changed copy. Only the
 * last test replaces the settings of the whole process, and it puts the former ones back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/text/RegionalSettings.h"

using sup::DateOrder;
using sup::FormatSettings;

namespace {

// Handed over explicitly in most tests, so that their results do not depend on the language of the
// machine that runs them.
const FormatSettings ptBR = FormatSettings::ptBR();
const FormatSettings enUS = FormatSettings::enUS();

// The comma and the point in a pattern are placeholders, not the characters shown: "#,##0.00" with
// 1234.5 gives "1.234,50" under ptBR and "1,234.50" under enUS. The "0" places are always filled,
// so 0.5 shows as "0,50".
TEST(FormatFloat, PatternsOnBothWorkstations) {
  struct Case {
    const char* pattern;
    double value;
    // These fields hold the expected texts; in the loop below, plain ptBR and enUS are still the
    // settings declared at the top.
    const char* ptBR;
    const char* enUS;
  };
  const Case cases[] = {
      {"#,##0.00", 1234.5, "1.234,50", "1,234.50"},
      {"#,##0.000", 1, "1,000", "1.000"},
      {"#,##0.00000", 1234.5, "1.234,50000", "1,234.50000"},
      {"#,##0.00000", 12.5, "12,50000", "12.50000"},
      {"#,##0.00000", 0.35, "0,35000", "0.35000"},
      {"#,##0.00", 100, "100,00", "100.00"},
      {"#,##0.00", 33.33, "33,33", "33.33"},
      {"#,##0.00", 0, "0,00", "0.00"},
      {"#,##0.00", 0.5, "0,50", "0.50"},
      {"#,##0.00", 999, "999,00", "999.00"},
      {"#,##0.00", 1000, "1.000,00", "1,000.00"},
      {"#,##0.00", 123456, "123.456,00", "123,456.00"},
      {"#,##0.00", 1234567, "1.234.567,00", "1,234,567.00"},
      {"#,##0.00", 1e15, "1.000.000.000.000.000,00", "1,000,000,000,000,000.00"},
      {"#,##0.00", -1234.5, "-1.234,50", "-1,234.50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sup::FormatFloat(QString::fromLatin1(c.pattern), c.value, ptBR), QString::fromUtf8(c.ptBR))
        << c.pattern << " " << c.value;
    EXPECT_EQ(sup::FormatFloat(QString::fromLatin1(c.pattern), c.value, enUS), QString::fromUtf8(c.enUS))
        << c.pattern << " " << c.value;
  }
}

TEST(FormatFloat, RoundsTheShownDecimalHalfAwayFromZero) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {"#,##0.00", 2.675, "2,68"},  // the double lies just below 2.675
      {"#,##0.00", -2.675, "-2,68"},
      {"#,##0.00", 1.005, "1,01"},
      {"#,##0.00", 0.125, "0,13"},
      {"#,##0.00", 0.115, "0,12"},
      {"#,##0.00", 2.665, "2,67"},
      {"#,##0.00", 2.6749, "2,67"},
      {"#,##0.00", 0.1 + 0.2, "0,30"},  // 0.30000000000000004
      {"#,##0.00", 999.995, "1.000,00"},
      {"#,##0.00", 999999.999, "1.000.000,00"},
      {"#,##0.00", 9.995, "10,00"},
      {"#,##0.000", 1234567.0005, "1.234.567,001"},
      {"#,##0.00000", 0.000005, "0,00001"},
      {"#,##0.00000", 0.0000049, "0,00000"},
      {"#,##0.00000", 1e-7, "0,00000"},
      {"#,##0.00000", 1.234565, "1,23457"},
      {"#,##0.00", -0.004, "0,00"},  // no "-0,00"
      {"#,##0.00", -0.0, "0,00"},
      {"#,##0.00", -0.005, "-0,01"},
      {"#,##0.00", 123456789012.345, "123.456.789.012,35"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sup::FormatFloat(QString::fromLatin1(c.pattern), c.value, ptBR), QString::fromLatin1(c.expected))
        << c.pattern << " " << c.value;
  }
}

TEST(FormatFloat, LargestDoubleAndBadInput) {
  // The largest double is about 1.7976931348623157e308. Only those significant digits are shown,
  // and zeros fill the remaining places instead of the digits of the exact binary value.
  const QString big = sup::FormatFloat(u"#,##0.00", std::numeric_limits<double>::max(), ptBR);
  EXPECT_TRUE(big.startsWith(u"179.769.313.486.231.570.000")) << big.toStdString();
  EXPECT_TRUE(big.endsWith(u".000,00")) << big.toStdString();
  // 309 digits in groups of three need (309 - 1) / 3 = 102 separators; with the decimal comma and
  // two zeros that makes 414 characters.
  EXPECT_EQ(big.size(), 309 + 102 + 3);  // digits, separators, ",00"

  EXPECT_THROW(sup::FormatFloat(u"#,##0.00", std::nan(""), ptBR), sup::EConvertError);
  EXPECT_THROW(sup::FormatFloat(u"#,##0.00", std::numeric_limits<double>::infinity(), ptBR), sup::EConvertError);
  // The number is fine in these two and the pattern is not: an optional decimal place and literal
  // text are both refused, with a different exception from the one for bad values.
  EXPECT_THROW(sup::FormatFloat(u"#,##0.0#", 1, ptBR), std::invalid_argument);
  EXPECT_THROW(sup::FormatFloat(u"R$ 0.00", 1, ptBR), std::invalid_argument);
}

// The slash in a pattern stands for the date separator of the settings, so the dashed copy gives
// "15-03-2024", while a point is kept as written. Doubled letters pad with zeros and single ones
// do not: 5 March is "05/03" with dd/mm and "5/3" with d/m. The four-letter year pads as well, so
// year 5 shows as "0005".
TEST(FormatDate, PatternsAndSeparators) {
  FormatSettings dashed = ptBR;
  dashed.dateSeparator = u'-';
  struct Case {
    const char* pattern;
    QDate date;
    const FormatSettings* settings;
    const char* expected;
  };
  const Case cases[] = {
      {"ddmmyyyy", QDate(2024, 3, 15), &ptBR, "15032024"},
      {"ddmmyyyy", QDate(2024, 3, 15), &enUS, "15032024"},
      {"dd/mm/yyyy", QDate(2024, 3, 15), &ptBR, "15/03/2024"},
      {"dd/mm/yyyy", QDate(2024, 3, 15), &enUS, "15/03/2024"},
      {"dd/mm/yyyy", QDate(2024, 3, 15), &dashed, "15-03-2024"},
      {"dd/mm/yyyy", QDate(5, 1, 2), &ptBR, "02/01/0005"},
      {"m/d/yyyy", QDate(2024, 3, 5), &enUS, "3/5/2024"},
      {"d.m.yy", QDate(2024, 3, 5), &ptBR, "5.3.24"},
      {"ddmmyyyy", QDate(9999, 12, 31), &ptBR, "31129999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sup::FormatDate(QString::fromLatin1(c.pattern), c.date, *c.settings), QString::fromLatin1(c.expected))
        << c.pattern << " " << c.expected;
  }
  // A null date, a year of five digits and a negative year do not fit the pattern and are refused
  // rather than cut short.
  EXPECT_THROW(sup::FormatDate(u"ddmmyyyy", QDate(), ptBR), sup::EConvertError);
  EXPECT_THROW(sup::FormatDate(u"ddmmyyyy", QDate(10000, 1, 1), ptBR), sup::EConvertError);
  EXPECT_THROW(sup::FormatDate(u"ddmmyyyy", QDate(-1, 1, 1), ptBR), sup::EConvertError);
  // Here the date is valid but the pattern has a run of letters that is not supported, four for
  // the day or three for the year.
  EXPECT_THROW(sup::FormatDate(u"dddd/mm/yyyy", QDate(2024, 1, 1), ptBR), std::invalid_argument);
  EXPECT_THROW(sup::FormatDate(u"dd/mm/yyy", QDate(2024, 1, 1), ptBR), std::invalid_argument);
}

// Thousands separators count only when they form proper groups: one to three digits first, then
// exactly three each time. Under ptBR "1.234.567" is therefore 1234567, while "1.23" and
// "1234.567,5" are errors. Blanks around the number are dropped, but one inside it is an error. A
// digit may be missing on one side of the decimal separator, not on both. An exponent is read, and
// a result too large for a double, such as "1e999", is an error instead of infinity.
TEST(StrToFloat, ReadsTheRegionalNumber) {
  struct Case {
    const char* text;
    std::optional<double> ptBR;  // nullopt: not a number there
    std::optional<double> enUS;
  };
  const std::nullopt_t no = std::nullopt;
  const Case cases[] = {
      {"1.234,50", 1234.5, no},
      {"1,234.50", no, 1234.5},
      {"  12,5\t", 12.5, no},
      {" 12.5 ", no, 12.5},
      {"1234,5", 1234.5, no},
      {"1234.5", no, 1234.5},
      {"1.234.567", 1234567, no},
      {"1,234,567", no, 1234567},
      {"12.345.678,9", 12345678.9, no},
      {"-3", -3, -3},
      {"+3", 3, 3},
      {"0", 0, 0},
      {",5", 0.5, no},
      {".5", no, 0.5},
      {"12,", 12, no},
      {"1,5E3", 1500, no},
      {"1.5e-2", no, 0.015},
      {"1.23", no, 1.23},  // grouping of two digits is no grouping
      {"1.2345", no, 1.2345},
      {"1234.567,5", no, no},  // a first group of four
      {".123", no, 0.123},     // thousands separator with no digit before it
      {"1..234", no, no},
      {"1.234.", no, no},
      {"", no, no},
      {"   ", no, no},
      {"abc", no, no},
      {"1 000", no, no},
      {"--1", no, no},
      {"-", no, no},
      {",", no, no},
      {"1e", no, no},
      {"1e999", no, no},
      {"12abc", no, no},
      {"\xD9\xA3", no, no},  // an Arabic-Indic digit is not a digit here
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // Each text is read under both settings; the third element only labels a failure.
    for (const auto& [settings, expected, name] :
         {std::tuple{&ptBR, c.ptBR, "ptBR"}, std::tuple{&enUS, c.enUS, "enUS"}}) {
      if (expected) {
        double value = 0;
        EXPECT_NO_THROW(value = sup::StrToFloat(text, *settings)) << name << " '" << c.text << "'";
        EXPECT_DOUBLE_EQ(value, *expected) << name << " '" << c.text << "'";
      } else {
        EXPECT_THROW(sup::StrToFloat(text, *settings), sup::EConvertError) << name << " '" << c.text << "'";
      }
    }
  }
}

// A price typed as text: what the workstation reads, and nothing that a reader of the
// other convention could take for another number.
TEST(StrToFloatStrict, ReadsATextPriceOnlyWhereItCannotBeMisread) {
  // Stricter than StrToFloat in two ways. Thousands separators are accepted only together with a
  // decimal separator, which shows which of the two is which: under ptBR "1.234,56" is read, but
  // "12.500" and "1.234.567" are refused although their groups are well formed. Exponents are
  // refused too, so "1,5E3", which StrToFloat reads as 1500, is no price. Blanks around the text,
  // no-break spaces included, are still dropped, while a currency sign is an error.
  struct Case {
    const char* text;
    std::optional<double> ptBR;  // nullopt: not a price there
    std::optional<double> enUS;
  };
  const std::nullopt_t no = std::nullopt;
  const Case cases[] = {
      {"0.350", no, 0.35},  // on a comma workstation it would have been 350
      {"0,350", 0.35, no},
      {"0.001", no, 0.001},
      {"0,001", 0.001, no},
      {"12.500", no, 12.5},  // 12500 or 12,5? refused where the point groups
      {"12,500", 12.5, no},
      {"1.2.3", no, no},
      {"1,2,3", no, no},
      {"1.234,56", 1234.56, no},
      {"1,234.56", no, 1234.56},
      {"12.345.678,9", 12345678.9, no},
      {"1.234.567", no, no},   // grouped without decimals
      {"1.23,5", no, no},      // a group of two
      {"1234.567,5", no, no},  // a first group of four
      {"-1,5", -1.5, no},
      {"-1.5", no, -1.5},
      {"+2", 2, 2},
      {" 12,50 ", 12.5, no},
      {" 12.50 ", no, 12.5},
      {"\u00A012,50\u00A0", 12.5, no},  // no-break spaces around it
      {"\t7\n", 7, 7},
      {"12,5 R$", no, no},
      {"R$ 12,5", no, no},
      {"1e3", no, no},
      {"1,5E3", no, no},
      {"1.5E3", no, no},
      {"12", 12, 12},
      {"0", 0, 0},
      {",5", 0.5, no},
      {"12,", 12, no},
      {"", no, no},
      {" ", no, no},
      {"-", no, no},
      {"1 000,00", no, no},
      {"--1", no, no},
      {"abc", no, no},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    for (const auto& [settings, expected, name] :
         {std::tuple{&ptBR, c.ptBR, "ptBR"}, std::tuple{&enUS, c.enUS, "enUS"}}) {
      if (expected) {
        // No case expects this value. Starting from 0, the "0" case would compare equal even if
        // nothing had been read.
        double value = -999;
        EXPECT_NO_THROW(value = sup::StrToFloatStrict(text, *settings)) << name << " '" << c.text << "'";
        EXPECT_DOUBLE_EQ(value, *expected) << name << " '" << c.text << "'";
      } else {
        EXPECT_THROW(sup::StrToFloatStrict(text, *settings), sup::EConvertError) << name << " '" << c.text << "'";
      }
    }
  }
}

TEST(StrToFloat, MessageNamesTheText) {
  try {
    sup::StrToFloat(QStringLiteral("abc"), ptBR);
    // FAIL records the failure and returns from the test, so a missing exception cannot pass
    // unnoticed.
    FAIL() << "no exception";
  } catch (const sup::EConvertError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("'abc' não é um número válido."));
  }
}

TEST(StrToDate, ReadsTheRegionalShortDate) {
  // The order is given in capitals here and in small letters in a later test; both are understood.
  FormatSettings ymd = ptBR.overridden(
      {{QStringLiteral("dateOrder"), QStringLiteral("YMD")}, {QStringLiteral("dateSeparator"), QStringLiteral("-")}});
  struct Case {
    const char* text;
    const FormatSettings* settings;
    QDate expected;  // invalid: not a date there
  };
  // A year has two or four digits. Two digits up to 49 fall in the 2000s and from 50 on in the
  // 1900s: "15/03/49" is 2049 and "15/03/50" is 1950. Day and month take one or two digits, so
  // "015" is refused. The separator has to be the one in the settings, and the date must exist in
  // the calendar, which rules out 29/02/2023 and 31/04/2024.
  const Case cases[] = {
      {"15/03/2024", &ptBR, QDate(2024, 3, 15)},
      {" 1/3/2024 ", &ptBR, QDate(2024, 3, 1)},
      {"29/02/2024", &ptBR, QDate(2024, 2, 29)},
      {"15/03/24", &ptBR, QDate(2024, 3, 15)},
      {"15/03/49", &ptBR, QDate(2049, 3, 15)},
      {"15/03/50", &ptBR, QDate(1950, 3, 15)},
      {"3/15/2024", &enUS, QDate(2024, 3, 15)},
      {"03/15/2024", &enUS, QDate(2024, 3, 15)},
      {"2024-03-15", &ymd, QDate(2024, 3, 15)},
      {"15/03/2024", &enUS, QDate()},
      {"29/02/2023", &ptBR, QDate()},
      {"31/04/2024", &ptBR, QDate()},
      {"00/01/2024", &ptBR, QDate()},
      {"15-03-2024", &ptBR, QDate()},
      {"15/03/202", &ptBR, QDate()},
      {"15/03", &ptBR, QDate()},
      {"15/03/2024/1", &ptBR, QDate()},
      {"015/03/2024", &ptBR, QDate()},
      {"1a/03/2024", &ptBR, QDate()},
      {"15/03/0000", &ptBR, QDate()},
      {"", &ptBR, QDate()},
      {"2024/03/15", &ymd, QDate()},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    if (c.expected.isValid()) {
      QDate date;
      EXPECT_NO_THROW(date = sup::StrToDate(text, *c.settings)) << c.text;
      EXPECT_EQ(date, c.expected) << c.text;
    } else {
      EXPECT_THROW(sup::StrToDate(text, *c.settings), sup::EConvertError) << c.text;
    }
  }
  try {
    sup::StrToDate(QStringLiteral("32/01/2024"), ptBR);
    FAIL() << "no exception";
  } catch (const sup::EConvertError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("'32/01/2024' não é uma data válida."));
  }
}

TEST(FormatSettings, FromLocale) {
  // The whole value is compared, so the built-in settings must agree in every compared member with
  // what is derived from Qt's locale data.
  EXPECT_EQ(FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)), ptBR);
  EXPECT_EQ(FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)), enUS);
  const FormatSettings de = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de.decimalSeparator, u',');
  EXPECT_EQ(de.thousandSeparator, u'.');
  EXPECT_EQ(de.dateSeparator, u'.');
  EXPECT_EQ(de.shortDateOrder, DateOrder::DMY);
  // The point comes from the German settings, not from a pattern written in the test.
  EXPECT_EQ(sup::FormatDate(de.shortDateFormat, QDate(2024, 3, 5), de), QStringLiteral("05.03.2024"));
}

// The test program also runs with the workstation set to US English (see CMakeLists.txt):
// numbers follow the workstation, dates are the buyers' whatever its language.
TEST(FormatSettings, AWorkstationInAnyLanguageShowsDatesAsTheBuyersReadThem) {
  // The separators are compared with those of the system's locale and not with fixed characters,
  // because the expected ones change with the language the test runs under.
  const FormatSettings system = FormatSettings::fromLocale(QLocale::system());
  const FormatSettings workstation = FormatSettings::workstation();
  EXPECT_EQ(workstation.decimalSeparator, system.decimalSeparator);
  EXPECT_EQ(workstation.thousandSeparator, system.thousandSeparator);
  EXPECT_EQ(workstation.shortDateOrder, DateOrder::DMY);
  // Day and month are both below 13 on purpose: month first, 3 January would show as "01/03/2027"
  // and "03/01/2027" would read as 1 March, so a swapped order is caught in both directions.
  EXPECT_EQ(sup::FormatDate(workstation.shortDateFormat, QDate(2027, 1, 3), workstation), QStringLiteral("03/01/2027"));
  EXPECT_EQ(sup::StrToDate(QStringLiteral("03/01/2027"), workstation), QDate(2027, 1, 3));
}

TEST(FormatSettings, Overrides) {
  using Map = QMap<QString, QString>;
  // The two separators may trade places in one call, since they are compared with each other only
  // once both are set. The point alone clashes with the thousands separator of ptBR and is refused
  // in the table further down.
  const FormatSettings pointDecimal = ptBR.overridden(Map{{"decimal", "."}, {"thousands", ","}});
  EXPECT_EQ(pointDecimal.decimalSeparator, u'.');
  EXPECT_EQ(pointDecimal.thousandSeparator, u',');
  EXPECT_EQ(pointDecimal.shortDateFormat, QStringLiteral("dd/mm/yyyy"));

  const FormatSettings usToBr = enUS.overridden(Map{{"decimal", ","}, {"thousands", "."}, {"dateOrder", "dmy"}});
  EXPECT_EQ(usToBr.shortDateOrder, DateOrder::DMY);
  // Changing only the order rebuilds the short format to match, here with day and month unpadded,
  // unlike the "dd/mm/yyyy" of ptBR.
  EXPECT_EQ(usToBr.shortDateFormat, QStringLiteral("d/m/yyyy"));
  EXPECT_EQ(sup::StrToDate(QStringLiteral("15/3/2024"), usToBr), QDate(2024, 3, 15));

  // The other way round, a given format decides the order: it starts with the year, so YMD
  // follows. Its slashes are still placeholders and show as the overridden point.
  const FormatSettings withFormat = ptBR.overridden(Map{{"shortDateFormat", "yyyy/mm/dd"}, {"dateSeparator", "."}});
  EXPECT_EQ(withFormat.shortDateOrder, DateOrder::YMD);
  EXPECT_EQ(sup::FormatDate(withFormat.shortDateFormat, QDate(2024, 3, 5), withFormat), QStringLiteral("2024.03.05"));

  // An empty value leaves the setting as it was, so a key left blank does no harm.
  EXPECT_EQ(ptBR.overridden(Map{{"decimal", ""}, {"dateOrder", ""}}), ptBR);
  EXPECT_EQ(enUS.overridden(Map{{"thousands", " "}}).thousandSeparator, u' ');

  // Refused are an unknown key, a separator that is not a single character or that is a digit or a
  // sign, two equal separators, an unknown order, a format without a year or with an unsupported
  // run of letters, and a format that contradicts the order given beside it.
  const Map bad[] = {
      {{"decimals", ","}},
      {{"decimal", ",,"}},
      {{"decimal", "1"}},
      {{"thousands", "-"}},
      {{"dateSeparator", "0"}},
      {{"decimal", "."}},  // equal to the thousands separator of ptBR
      {{"dateOrder", "DYM"}},
      {{"shortDateFormat", "dd/mm"}},
      {{"shortDateFormat", "ddd/mm/yyyy"}},
      {{"shortDateFormat", "dd/mm/yyyy"}, {"dateOrder", "MDY"}},
  };
  for (const auto& overrides : bad) {
    // QMap sorts its keys, so a failure of the last case is labelled dateOrder and not
    // shortDateFormat.
    EXPECT_THROW(ptBR.overridden(overrides), sup::EConvertError) << overrides.firstKey().toStdString();
  }
}

TEST(FormatSettings, CurrentValueServesTheShortOverloads) {
  // The current settings serve the whole process, so they are kept here and put back at the end
  // for the tests that follow.
  const FormatSettings saved = sup::formatSettings();
  sup::setFormatSettings(enUS);
  EXPECT_EQ(sup::FormatFloat(u"#,##0.00", 1234.5), QStringLiteral("1,234.50"));
  EXPECT_EQ(sup::FormatDate(u"dd/mm/yyyy", QDate(2024, 3, 15)), QStringLiteral("15/03/2024"));
  EXPECT_DOUBLE_EQ(sup::StrToFloat(QStringLiteral("1,234.5")), 1234.5);
  EXPECT_EQ(sup::StrToDate(QStringLiteral("3/15/2024")), QDate(2024, 3, 15));
  sup::setFormatSettings(ptBR);
  EXPECT_EQ(sup::FormatFloat(u"#,##0.00", 1234.5), QStringLiteral("1.234,50"));
  EXPECT_EQ(sup::StrToDate(QStringLiteral("15/03/2024")), QDate(2024, 3, 15));
  sup::setFormatSettings(saved);
}

}  // namespace
