/*
 * Turns the buyer's picks into one flat JSON object and back. Reading checks each value by itself,
 * so one that is missing or out of range leaves its field at the default while the others are
 * still taken. Writing leaves out a date, order or rate that was not chosen and reports a failed
 * file as a sentence for the buyer. The functions share no state: the caller hands the path from
 * one to the others.
 */
#include "map/screen/MapState.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include "platform/core/Exceptions.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/NewFile.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

// A state file is a few hundred bytes; anything much larger is not one.
constexpr std::uint64_t kMaxStateBytes = 64 * 1024;
// Has to grow with the enumeration: an order numbered at or above it is dropped when the state is
// read.
constexpr int kSupplierOrders = 3;  // SupplierOrder's values

}  // namespace

QString mapStatePath() {
  const QString settings = sup::clientSettings().sourceFile;
  if (settings.isEmpty()) return {};
  // Trimmed, so a key holding only blanks counts as not set and the default place is used.
  const QString configured =
      QSettings(settings, QSettings::IniFormat).value(QStringLiteral("quotationMap/stateFile")).toString().trimmed();
  if (!configured.isEmpty()) return configured;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("mapa-cotacao.json"));
}

MapState readMapState(const QString& path) {
  MapState state;
  if (path.isEmpty() || !QFileInfo::exists(path)) return state;
  QJsonObject json;
  try {
    const sup::files::BoundedRead read = sup::files::readRegularFile(path, kMaxStateBytes);
    if (read.refused()) return state;
    // Damaged text parses to a null document, whose object is empty: the lookups below then find
    // nothing and the defaults stay.
    json = QJsonDocument::fromJson(read.bytes).object();
  } catch (const sup::EInOutError&) {
    return state;
  }
  state.region = json.value(QStringLiteral("region")).toString();
  state.buyer = json.value(QStringLiteral("buyer")).toString();
  state.date = QDate::fromString(json.value(QStringLiteral("date")).toString(), Qt::ISODate);
  const QJsonValue order = json.value(QStringLiteral("supplierOrder"));
  // toInt(-1) gives -1 for a number that is not whole, so 2 is taken while 1.5 and 3 are left out.
  if (order.isDouble() && order.toInt(-1) >= 0 && order.toInt(-1) < kSupplierOrders)
    state.supplierOrder = order.toInt();
  const QJsonValue rate = json.value(QStringLiteral("monthlyRatePercent"));
  if (rate.isDouble() && rate.toDouble() >= 0 && rate.toDouble() <= 100) state.monthlyRatePercent = rate.toDouble();
  return state;
}

QString writeMapState(const QString& path, const MapState& state) {
  QJsonObject json;
  json.insert(QStringLiteral("region"), state.region);
  json.insert(QStringLiteral("buyer"), state.buyer);
  if (state.date.isValid()) json.insert(QStringLiteral("date"), state.date.toString(Qt::ISODate));
  if (state.supplierOrder) json.insert(QStringLiteral("supplierOrder"), *state.supplierOrder);
  if (state.monthlyRatePercent) json.insert(QStringLiteral("monthlyRatePercent"), *state.monthlyRatePercent);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    return sup::userText("arquivo.pastaNaoCriada",
                         {folder, sup::userText("arquivo.causaDesconhecida", {folder, folder})});
  }
  try {
    // The buyer's own file, made by the screen: the new state takes its place.
    sup::files::NewFile file(path, sup::files::Existing::Replace);
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // An EInOutError raised before this point skips the commit and comes back as its message.
    file.commit();
    return {};
  } catch (const sup::EInOutError& e) {
    return e.message();
  }
}

}  // namespace quotationmap
