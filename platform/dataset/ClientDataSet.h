#pragma once
// TClientDataSet: an in-memory table loaded from a data packet, read row by row through a
// cursor. A screen declares the fields it reads (name and width) before the first load; a load
// then takes those fields from the packet by name, ignores the packet's other fields, and fails
// when one of the declared fields is missing. Without declared fields a load takes every field of
// the packet. Rows keep the packet's order.
//
//   TClientDataSet cdsErro(this);
//   cdsErro.setObjectName("cdsErro");
//   cdsErro.AddStringField("DSERRO", 20);
//   cdsErro.setData(packet);
//   for (cdsErro.First(); !cdsErro.Eof(); cdsErro.Next())
//     use(cdsErro.FieldByName("DSERRO").AsString());

#include <QFlags>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/dataset/DataPacket.h"

namespace sup {

enum TLocateOption {
  loCaseInsensitive = 0x1,  // letter case does not count
  loPartialKey = 0x2,       // the field's value need only begin with the searched value
};
using TLocateOptions = QFlags<TLocateOption>;

class TClientDataSet : public QObject {
  Q_OBJECT

 public:
  /// One column of the dataset; reads the value of the current row.
  class TField {
   public:
    const QString& FieldName() const { return name_; }
    int Size() const { return size_; }
    /// The current row's value; empty for a null value or when there is no current row.
    QString AsString() const;
    /// True for a null value and when there is no current row.
    bool IsNull() const;

   private:
    friend class TClientDataSet;
    TField(const TClientDataSet& owner, int index, QString name, int size)
        : owner_(owner), index_(index), name_(std::move(name)), size_(size) {}
    const TClientDataSet& owner_;
    int index_;
    QString name_;
    int size_;
  };

  explicit TClientDataSet(QObject* owner = nullptr);
  ~TClientDataSet() override;

  /// Declares a text field of `size` characters. Declaring a field closes the dataset (its
  /// rows are dropped); a name declared twice (ignoring case) is a programming error.
  TField& AddStringField(const QString& name, int size);
  /// The fields: the declared ones, or, without declared fields, those of the last load.
  const std::vector<std::unique_ptr<TField>>& Fields() const { return fields_; }
  bool HasFieldDefs() const { return declared_; }

  /// Replaces the rows with the packet's and moves to the first row. When a declared field is
  /// missing from the packet, raises sup::EServerError naming it and keeps the previous rows.
  void setData(const DataPacket& packet);
  /// The same for a packet handed over: its rows are moved in where their cells stand in the
  /// order of the dataset's fields already (a large reply is then not held twice).
  void setData(DataPacket&& packet);
  /// Drops the rows; the declared fields stay.
  void Close();
  bool Active() const { return active_; }

  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  /// Number of the current row counted from 1; 0 when there is no row.
  int RecNo() const { return rows_.empty() ? 0 : current_ + 1; }
  void First();
  void Next();
  /// True when the dataset holds no row, or after Next() past the last row.
  bool Eof() const { return eof_; }

  /// Moves to the first row whose field equals value, comparing the whole value (or, with
  /// loPartialKey, its beginning), with loCaseInsensitive ignoring letter case. A null value
  /// compares as an empty text. Returns false and leaves the cursor where it was when no row
  /// matches.
  bool Locate(const QString& fieldName, const QString& value, TLocateOptions options = {});

  /// The field of this name (ignoring letter case); raises sup::EDatabaseError when there is none.
  TField& FieldByName(const QString& name);
  const TField& FieldByName(const QString& name) const;
  /// The field of this name, or nullptr.
  TField* FindField(const QString& name) const;

 private:
  /// setData: the rows of packet, moved out of handedOver (the same packet) when given.
  void load(const DataPacket& packet, DataPacket* handedOver);
  const DataPacket::Cell* cell(int fieldIndex) const;
  QString describe() const;

  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<DataPacket::Row> rows_;  // cells in the order of fields_
  bool declared_ = false;
  bool active_ = false;
  int current_ = 0;
  bool eof_ = true;
};

}  // namespace sup

Q_DECLARE_OPERATORS_FOR_FLAGS(sup::TLocateOptions)
