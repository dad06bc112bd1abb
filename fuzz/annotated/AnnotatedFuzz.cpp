// Any bytes as a supplier's sheet and the check's problems on it: cells of every kind (long
// texts, control characters, numbers that are none, far columns), problems on any row and
// column, written as the annotated copy. The copy is written whole or an EInOutError says why
// not; anything else (a crash, a sanitizer report, another exception, a leak, a hang, a file
// left behind after a failure) is a finding.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/core/Exceptions.h"
#include "roundtrip/AnnotatedWorkbook.h"

namespace {

const char* const kColumns[] = {"REGIAO",    "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN",
                                "COMPRADOR", "FORNECEDOR",  "PRODUTO",      "NOME_PROD",
                                "MARCA",     "NOME_MARCA",  "VRUN",         "OBS_FORNECEDOR"};

QString textOf(FuzzedDataProvider& in, std::size_t most) {
  const std::string bytes = in.ConsumeRandomLengthString(most);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

roundtrip::SheetCell cellOf(FuzzedDataProvider& in) {
  roundtrip::SheetCell cell;
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
      break;  // empty
    case 1:
      cell = roundtrip::SheetCell::ofText(textOf(in, 40'000));
      break;
    case 2:
      cell = roundtrip::SheetCell::ofNumber(in.ConsumeFloatingPoint<double>());
      break;
    case 3: {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), -0.0, 1e308};
      cell = roundtrip::SheetCell::ofNumber(odd[in.ConsumeIntegralInRange<std::size_t>(0, 4)]);
      break;
    }
    case 4:
      cell = roundtrip::SheetCell::ofNumber(in.ConsumeFloatingPointInRange<double>(-1e6, 3e6));
      cell.dateFormat = true;
      break;
    case 5:
      cell.kind = workbook::Cell::Kind::Boolean;
      cell.number = in.ConsumeBool() ? 1 : 0;
      break;
    default:
      cell.kind = workbook::Cell::Kind::Error;
      cell.text = textOf(in, 16);
      break;
  }
  return cell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  roundtrip::SheetTable table;
  table.date1904 = in.ConsumeBool();
  roundtrip::SheetRow names;
  for (const char* column : kColumns) names.cells.push_back(roundtrip::SheetCell::ofText(QString::fromLatin1(column)));
  if (in.ConsumeBool()) names.cells.push_back(roundtrip::SheetCell::ofText(textOf(in, 64)));  // a column of its own
  table.rows.push_back(names);

  std::uint32_t index = 0;
  const int rowCount = in.ConsumeIntegralInRange(0, 40);
  for (int r = 0; r < rowCount; ++r) {
    roundtrip::SheetRow row;
    index += in.ConsumeIntegralInRange<std::uint32_t>(1, 100'000);
    row.index = index;
    // Most rows stay near the named columns; some reach the sheet's last column.
    const std::size_t width = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 16)
                                               : in.ConsumeIntegralInRange<std::size_t>(0, 16'384);
    row.cells.resize(width);
    const int filled = in.ConsumeIntegralInRange(0, 16);
    for (int c = 0; c < filled && width > 0; ++c) {
      row.cells[in.ConsumeIntegralInRange<std::size_t>(0, width - 1)] = cellOf(in);
    }
    table.rows.push_back(std::move(row));
  }

  std::vector<roundtrip::CellProblem> problems;
  const int problemCount = in.ConsumeIntegralInRange(0, 20);
  for (int p = 0; p < problemCount; ++p) {
    roundtrip::CellProblem problem;
    problem.sheetRow = in.ConsumeIntegralInRange(0, static_cast<int>(index) + 2);
    problem.column = in.ConsumeBool() ? QString::fromLatin1(kColumns[in.ConsumeIntegralInRange<std::size_t>(0, 11)])
                                      : textOf(in, 16);
    problem.message = textOf(in, 40'000);
    problems.push_back(std::move(problem));
  }

  static QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("copia.xlsx"));
  try {
    roundtrip::writeAnnotatedWorkbook(path, table, problems, {QStringLiteral("forn.xls"), {}, rowCount});
  } catch (const sup::EInOutError&) {
    if (QFile::exists(path)) std::abort();  // a failure leaves nothing
  }
  QFile::remove(path);
  // Nothing else is left in the folder either.
  if (!QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()) std::abort();
  return 0;
}
