#pragma once
// The columns of a supplier's sheet that the conversion reads, and the sheet's rows held once
// with only those columns: what the conversion's rules run over, for the import and for the
// check alike. A workbook is read once, row by row, and nothing of its other columns is kept,
// however wide the sheet is.

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"

namespace sup {
class TWorkbookQuery;
namespace workbookcell {
enum class Expected;  // platform/workbook/WorkbookQuery.h
}
}  // namespace sup

namespace sup03300 {

/// The columns the conversion reads, in the order of the table below.
enum class Column : std::uint8_t {
  Regiao,
  NomeRegiao,
  ValidadeIni,
  ValidadeFin,
  Comprador,
  NomeComprador,
  Fornecedor,
  Produto,
  NomeProd,
  Marca,
  NomeMarca,
  Vrun,
  ObsFornecedor,
  Frete,
  CondicaoPgto,
  Cotado,
  Pedido,
  Count
};
inline constexpr std::size_t kColumnCount = static_cast<std::size_t>(Column::Count);

struct ColumnInfo {
  const char* name;  ///< the name the sheet's first row gives it (found ignoring letter case)
  /// Not needed to convert: read only for a brand that is not registered (NOME_MARCA), or
  /// only when the sheet has it (COTADO, FRETE, CONDICAO_PGTO). A sheet without it still
  /// converts.
  bool readOnlyOnAFailure;
};

/// One row per column, in the order of Column.
inline constexpr std::array<ColumnInfo, kColumnCount> kColumns{{
    {"REGIAO", false},
    {"NOME_REGIAO", false},
    {"VALIDADE_INI", false},
    {"VALIDADE_FIN", false},
    {"COMPRADOR", false},
    {"NOME_COMPRADOR", false},
    {"FORNECEDOR", false},
    {"PRODUTO", false},
    {"NOME_PROD", false},
    {"MARCA", false},
    {"NOME_MARCA", true},
    {"VRUN", false},
    {"OBS_FORNECEDOR", false},
    // The supplier's own freight and payment condition (OfferedTerms.h), read from the first
    // data row; when empty or absent the supplier's register gives them.
    {"FRETE", true},
    {"CONDICAO_PGTO", true},
    // A request's workbook lets the supplier decline a line: "N" here.
    {"COTADO", true},
    // and names the request it answers, which the quotation carries as its first note.
    {"PEDIDO", true},
}};

inline const ColumnInfo& columnInfo(Column c) { return kColumns[static_cast<std::size_t>(c)]; }

/// One data row: its sheet row number (from 1) and where its cells are held.
struct HeldRow {
  int sheetRow = 0;
  std::uint32_t firstCell = 0;
  std::uint8_t cellCount = 0;
};

/// The text the held cells may hold in all (bytes of UTF-8), so that no workbook can fill
/// the memory with text in the columns the conversion reads.
inline constexpr std::uint64_t kMaxHeldTextBytes = std::uint64_t{256} << 20;

class QuotationSheet {
 public:
  /// Reads the data rows of the opened query from its current row (the first data row, as
  /// Open leaves it) to the last, once, and closes it. A read that fails after the first
  /// data row is kept as readFailure, to end the conversion where the rows end, as a
  /// streamed read would. Raises EInOutError when the rows' text passes kMaxHeldTextBytes.
  static QuotationSheet read(sup::TWorkbookQuery& opened);

  /// The sheet has the column.
  bool has(Column c) const { return present_[static_cast<std::size_t>(c)]; }
  /// The column's name as its name cell gives it (for the reader's own texts).
  const QString& fieldName(Column c) const { return names_[static_cast<std::size_t>(c)]; }

  /// The data rows: the first data row always (even when it holds nothing), then every
  /// later row that holds something in these columns, in sheet order.
  const std::deque<HeldRow>& rows() const { return rows_; }
  bool date1904() const { return date1904_; }
  /// The reader's message when the sheet could not be read to its end; empty otherwise.
  const QString& readFailure() const { return readFailure_; }

  /// The row's cell of a column as the workbook stores it (Empty when it holds none); its
  /// text stays valid while the sheet lives.
  workbook::Cell cell(const HeldRow& row, Column c) const;

  // A held cell read as the query's fields read theirs (TWorkbookField).
  QString text(const HeldRow& row, Column c) const;
  std::optional<QDateTime> dateTime(const HeldRow& row, Column c) const;
  std::optional<double> number(const HeldRow& row, Column c) const;
  /// The reader's text of a cell that is not a date or not a number, as expected.
  QString notConverted(const HeldRow& row, Column c, sup::workbookcell::Expected expected) const;

 private:
  std::array<bool, kColumnCount> present_{};
  std::array<QString, kColumnCount> names_;
  // Only the cells that hold a value, 16 bytes each, their texts one after the other in
  // blocks: a sheet of many short rows costs little more than its values, and the store
  // grows a block at a time, never by copying all it holds.
  struct HeldCell {
    workbook::Cell::Kind kind;
    bool dateFormat;
    std::uint8_t column;
    std::uint32_t textSize;
    union {
      double number;
      std::uint64_t textOffset;
    };
  };
  /// Keeps a cell's text; where it went goes into textOffset (block << 32 | offset).
  void holdText(HeldCell& held, std::string_view text);
  std::string_view heldText(const HeldCell& held) const;

  std::deque<HeldRow> rows_;
  std::deque<HeldCell> cells_;
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  std::size_t blockUsed_ = 0, blockSize_ = 0;
  std::uint64_t heldTextBytes_ = 0;
  bool date1904_ = false;
  QString readFailure_;
};

}  // namespace sup03300
