#include "roundtrip/RequestDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include "platform/files/SafeFiles.h"
#include "platform/ui/MessageSink.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

void fill(QComboBox* box, const std::vector<Choice>& choices) {
  box->clear();
  for (const Choice& c : choices) box->addItem(QStringLiteral("%1 - %2").arg(c.code, c.name), c.code);
}

QString safeFilePart(QString text) {
  for (QChar& c : text) {
    if (!c.isLetterOrNumber()) c = u'-';
  }
  return text;
}

}  // namespace

RequestDialog::RequestDialog(RequestCatalogue catalogue, QWidget* parent)
    : QDialog(parent),
      catalogue_(std::move(catalogue)),
      supplier_(new QComboBox(this)),
      region_(new QComboBox(this)),
      buyer_(new QComboBox(this)),
      validFrom_(new QDateEdit(this)),
      validTo_(new QDateEdit(this)),
      path_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("dlgPedidoCotacao"));
  setWindowTitle(texts::kDialogTitle());
  for (QDateEdit* edit : {validFrom_, validTo_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  const QDate today = QDate::currentDate();
  validFrom_->setDate(today);
  validTo_->setDate(today.addDays(30));

  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(texts::kDialogBrowse());
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(browse);

  auto* form = new QFormLayout;
  form->addRow(texts::kDialogSupplier(), supplier_);
  form->addRow(texts::kDialogRegion(), region_);
  form->addRow(texts::kDialogBuyer(), buyer_);
  form->addRow(texts::kDialogValidFrom(), validFrom_);
  form->addRow(texts::kDialogValidTo(), validTo_);
  form->addRow(texts::kDialogPath(), pathRow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* generateButton = buttons->addButton(texts::kDialogGenerate(), QDialogButtonBox::AcceptRole);
  buttons->button(QDialogButtonBox::Cancel)->setText(texts::kDialogCancel());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(520);

  fill(supplier_, catalogue_.suppliers());
  fill(buyer_, catalogue_.buyers());
  fillRegions();
  proposePath();

  connect(supplier_, &QComboBox::currentIndexChanged, this, [this] {
    fillRegions();
    proposePath();
  });
  connect(region_, &QComboBox::currentIndexChanged, this, [this] { proposePath(); });
  connect(path_, &QLineEdit::textEdited, this, [this] {
    pathTyped_ = true;
    replaceAllowed_.clear();
  });
  connect(browse, &QToolButton::clicked, this, [this] { this->browse(); });
  connect(generateButton, &QPushButton::clicked, this, [this] { generate(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void RequestDialog::fillRegions() {
  const QString supplier = supplier_->currentData().toString();
  fill(region_, supplier.isEmpty() ? std::vector<Choice>{} : catalogue_.regionsServedBy(supplier));
}

void RequestDialog::proposePath() {
  if (pathTyped_) return;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString name =
      QStringLiteral("pedido-%1-%2.xlsx")
          .arg(safeFilePart(supplier_->currentData().toString()), safeFilePart(region_->currentData().toString()));
  path_->setText(QDir::toNativeSeparators(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name)));
}

void RequestDialog::browse() {
  const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), path_->text(), texts::kDialogFilter());
  if (chosen.isEmpty()) return;
  const QString path =
      chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".xlsx");
  path_->setText(QDir::toNativeSeparators(path));
  pathTyped_ = true;
  // The file dialog asked before a file of the chosen name is replaced; not for a name it
  // did not show (".xlsx" added).
  replaceAllowed_ = path == chosen ? path : QString();
}

bool RequestDialog::mayReplace(const QString& path) {
  if (!sup::files::Folder::holding(path).holds(sup::files::encodedName(path))) return true;
  if (path == replaceAllowed_) return true;
  return sup::messageSink().show(sup::TMsgDlgType::mtConfirmation,
                                 texts::kDialogReplace().arg(QDir::toNativeSeparators(path)),
                                 sup::TMsgDlgButtons(sup::mbNo) | sup::mbYes) == sup::mbYes;
}

bool RequestDialog::generate() {
  try {
    if (path_->text().trimmed().isEmpty()) throw RequestRefused(texts::kDialogNoPath());
    if (region_->count() == 0) throw RequestRefused(texts::kNoRegionServed().arg(supplier_->currentText()));
    const Request request = catalogue_.request(supplier_->currentData().toString(), region_->currentData().toString(),
                                               buyer_->currentData().toString(), validFrom_->date(), validTo_->date());
    const QString path = QDir::fromNativeSeparators(path_->text().trimmed());
    if (!mayReplace(path)) return false;
    writeRequestWorkbook(path, request, sup::files::Existing::Replace);
    sup::messageSink().show(sup::TMsgDlgType::mtInformation,
                            texts::kDialogWritten().arg(QDir::toNativeSeparators(path)).arg(request.lines.size()),
                            sup::mbOK);
    accept();
    return true;
  } catch (const std::exception& e) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, sup::exceptionMessage(e), sup::mbOK);
    return false;
  }
}

}  // namespace roundtrip
