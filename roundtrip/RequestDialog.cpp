/*
 * Lets a buyer compose a request for quotations and carries it out. A change of region rebuilds
 * the supplier list, a change of check marks rebuilds the lines, and the codes kept in
 * Qt::UserRole let the request be read back from the widgets. Generating follows a fixed order:
 * input checks, workbooks in memory, storage on the server, files on disk, then e-mail. A failure
 * on the way is shown and leaves the dialog open. The request key survives such a failure, so a
 * second press with unchanged input repeats the same request.
 */
#include "roundtrip/RequestDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <map>
#include <optional>

#include "platform/settings/ClientSettings.h"
#include "platform/ui/MessageSink.h"
#include "roundtrip/RequestMail.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

// The code travels as item data, which is what currentData() gives back later; the text is only
// for display. Filling a box moves its current index, so a box already connected would fire its
// signal here.
void fill(QComboBox* box, const std::vector<Choice>& choices) {
  box->clear();
  // Both values go into one arg() call, so a "%2" inside a code stays as it is instead of being
  // replaced by the name.
  for (const Choice& c : choices) box->addItem(QStringLiteral("%1 - %2").arg(c.code, c.name), c.code);
}

// The item has no owner until setItem() hands it to the table. The code in Qt::UserRole identifies
// the row for fillLines() and describedRequest(), so neither has to parse the visible text.
QTableWidgetItem* fixedCell(const QString& text, const QString& code) {
  auto* item = new QTableWidgetItem(text);
  item->setData(Qt::UserRole, code);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// The label of a form row that is a layout: such a row gets no buddy of its own, so the
// label's mnemonic would show as "&" instead of leading to the field.
QLabel* labelFor(const QString& text, QWidget* field) {
  auto* label = new QLabel(text, field->parentWidget());
  label->setBuddy(field);
  return label;
}

}  // namespace

// The widgets are children of the dialog and are deleted with it. The lists are filled before the
// signals are connected, so the first fill runs no handler and fillSuppliers() is called once by
// hand. A database error in that fill leaves the constructor as an exception.
RequestDialog::RequestDialog(RequestCatalogue catalogue, QWidget* parent)
    : QDialog(parent),
      catalogue_(std::move(catalogue)),
      region_(new QComboBox(this)),
      suppliers_(new QListWidget(this)),
      buyer_(new QComboBox(this)),
      validFrom_(new QDateEdit(this)),
      validTo_(new QDateEdit(this)),
      deadline_(new QDateEdit(this)),
      lines_(new QTableWidget(0, kLineColumns, this)),
      folder_(new QLineEdit(this)),
      email_(new QLineEdit(this)),
      send_(new QCheckBox(texts::kDialogSend(), this)) {
  setObjectName(QStringLiteral("dlgPedidoCotacao"));
  setWindowTitle(texts::kDialogTitle());
  for (QDateEdit* edit : {validFrom_, validTo_, deadline_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  // Read once, so the three dates agree even around midnight. Opened on 10/03, the dialog proposes
  // a validity from 10/03 to 09/04 and a deadline of 17/03.
  const QDate today = QDate::currentDate();
  validFrom_->setDate(today);
  validTo_->setDate(today.addDays(30));
  deadline_->setDate(today.addDays(7));

  // The labels must stand in the order of LineColumn, because cells are addressed by those values.
  lines_->setHorizontalHeaderLabels(
      {texts::kDialogLineProduct(), texts::kDialogLineBrand(), texts::kDialogLineQuantity(), texts::kDialogLineUnit()});
  lines_->horizontalHeader()->setSectionResizeMode(kLineProduct, QHeaderView::Stretch);
  lines_->verticalHeader()->hide();
  suppliers_->setMinimumHeight(90);

  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The buyer's documents folder when there is one, the home folder otherwise: the folder
  // proposed always exists, and the "..." opens there.
  folder_->setText(
      QDir::toNativeSeparators(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath()));
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(texts::kDialogBrowse());
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse);

  auto* saveEmail = new QPushButton(texts::kDialogSaveEmail(), this);
  auto* emailRow = new QHBoxLayout;
  emailRow->addWidget(email_, 1);
  emailRow->addWidget(saveEmail);

  auto* form = new QFormLayout;
  form->addRow(texts::kDialogRegion(), region_);
  form->addRow(texts::kDialogSuppliers(), suppliers_);
  form->addRow(labelFor(texts::kDialogSupplierEmail(), email_), emailRow);
  form->addRow(texts::kDialogBuyer(), buyer_);
  form->addRow(texts::kDialogValidFrom(), validFrom_);
  form->addRow(texts::kDialogValidTo(), validTo_);
  form->addRow(texts::kDialogDeadline(), deadline_);
  form->addRow(texts::kDialogLines(), lines_);
  form->addRow(labelFor(texts::kDialogFolder(), folder_), folderRow);
  form->addRow(QString(), send_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* generateButton = buttons->addButton(texts::kDialogGenerate(), QDialogButtonBox::AcceptRole);
  buttons->button(QDialogButtonBox::Cancel)->setText(texts::kDialogCancel());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(640);

  fill(region_, catalogue_.regions());
  fill(buyer_, catalogue_.buyers());
  fillSuppliers();

  // A new region starts with no supplier checked, so the choice made for the former region is
  // dropped.
  connect(region_, &QComboBox::currentIndexChanged, this, [this] { fillSuppliers(); });
  connect(suppliers_, &QListWidget::itemChanged, this, [this] { fillLines(); });
  // The address follows the current row, not the check marks: a supplier can be current without
  // being asked. With no current row the field is emptied.
  connect(suppliers_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    email_->setText(current ? catalogue_.supplierEmail(current->data(Qt::UserRole).toString()) : QString());
  });
  connect(saveEmail, &QPushButton::clicked, this, [this] { saveSupplierEmail(); });
  connect(browse, &QToolButton::clicked, this, [this] { this->browse(); });
  // Connected to the click and not to the box's accepted signal, so that the dialog closes only
  // when generate() itself calls accept().
  connect(generateButton, &QPushButton::clicked, this, [this] { generate(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void RequestDialog::fillSuppliers() {
  // An item belongs to the list from its construction, so the calls that set its data, flags and
  // check state would each emit itemChanged and query the lines again. The single fillLines() at
  // the end replaces them all.
  const QSignalBlocker quiet(suppliers_);
  suppliers_->clear();
  const QString region = region_->currentData().toString();
  // With no region chosen the catalogue is not asked and the list stays empty. The conditional
  // yields one vector by value, which lives until the loop ends.
  for (const Choice& c : region.isEmpty() ? std::vector<Choice>{} : catalogue_.suppliersServing(region)) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 - %2").arg(c.code, c.name), suppliers_);
    item->setData(Qt::UserRole, c.code);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The state has to be set even though it is unchecked: an item without one shows no check box.
    item->setCheckState(Qt::Unchecked);
  }
  fillLines();
}

// Changing the state emits itemChanged just as a click does, so the lines are already rebuilt when
// this returns true.
bool RequestDialog::checkSupplier(const QString& code, bool checked) {
  for (int i = 0; i < suppliers_->count(); ++i) {
    if (suppliers_->item(i)->data(Qt::UserRole).toString() == code) {
      suppliers_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      return true;
    }
  }
  return false;
}

// The codes come in list order. generate() relies on that order staying fixed within a record,
// since it pairs workbooks and suppliers by index.
QStringList RequestDialog::checkedSuppliers() const {
  QStringList codes;
  for (int i = 0; i < suppliers_->count(); ++i) {
    if (suppliers_->item(i)->checkState() == Qt::Checked) codes << suppliers_->item(i)->data(Qt::UserRole).toString();
  }
  return codes;
}

// The lines of what the checked suppliers quote; a line shown before keeps what the buyer
// typed and whether it was asked.
void RequestDialog::fillLines() {
  struct Typed {
    QString quantity, unit;
    Qt::CheckState asked;
  };
  // Keyed by product and brand codes because row numbers shift. If the buyer typed 5 for P2/B1 in
  // row 1 and another supplier adds P1/B2 above it, the line moves to row 2 and still shows 5.
  // Only rows now in the table are remembered: one that drops out and returns starts again
  // checked, with 1 and UN.
  std::map<std::pair<QString, QString>, Typed> typed;
  for (int r = 0; r < lines_->rowCount(); ++r) {
    typed[{lines_->item(r, kLineProduct)->data(Qt::UserRole).toString(),
           lines_->item(r, kLineBrand)->data(Qt::UserRole).toString()}] = {lines_->item(r, kLineQuantity)->text(),
                                                                           lines_->item(r, kLineUnit)->text(),
                                                                           lines_->item(r, kLineProduct)->checkState()};
  }
  const std::vector<RecordLine> quoted = catalogue_.linesQuotedBy(checkedSuppliers());
  // Shrinking the table deletes the items of the surplus rows, so what was typed has to be copied
  // out before this. The rows must also exist before setItem() can fill them.
  lines_->setRowCount(static_cast<int>(quoted.size()));
  for (int r = 0; r < lines_->rowCount(); ++r) {
    const RecordLine& line = quoted[static_cast<size_t>(r)];
    const auto before = typed.find({line.product, line.brand});
    const bool known = before != typed.end();
    QTableWidgetItem* product = fixedCell(QStringLiteral("%1 - %2").arg(line.product, line.productName), line.product);
    product->setFlags(product->flags() | Qt::ItemIsUserCheckable);
    product->setCheckState(known ? before->second.asked : Qt::Checked);
    lines_->setItem(r, kLineProduct, product);
    lines_->setItem(r, kLineBrand, fixedCell(QStringLiteral("%1 - %2").arg(line.brand, line.brandName), line.brand));
    lines_->setItem(r, kLineQuantity, new QTableWidgetItem(known ? before->second.quantity : QStringLiteral("1")));
    lines_->setItem(r, kLineUnit, new QTableWidgetItem(known ? before->second.unit : QStringLiteral("UN")));
  }
  lines_->resizeColumnToContents(kLineBrand);
}

// Acts on the current supplier, checked or not. An empty address skips the format check and is
// sent on as empty. Refusals and server errors end in the same handler, which shows the message
// and returns false.
bool RequestDialog::saveSupplierEmail() {
  try {
    QListWidgetItem* current = suppliers_->currentItem();
    if (!current) throw RequestRefused(texts::kDialogNoSupplier());
    const QString address = email_->text().trimmed();
    if (!address.isEmpty() && !sup::isMailAddress(address))
      throw RequestRefused(sup::userText("email.enderecoInvalido", {address}));
    RemoteRequests().setSupplierEmail(current->data(Qt::UserRole).toString(), address);
    return true;
  } catch (const std::exception& e) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, sup::exceptionMessage(e), sup::mbOK);
    return false;
  }
}

QString RequestDialog::browseStart() const {
  // As generate() reads the folder: the text, made absolute from the working folder.
  QString folder = QDir(QDir::fromNativeSeparators(folder_->text().trimmed())).absolutePath();
  // Climbs one level at a time: for C:/Pedidos/Marco/Novos where only C:/Pedidos exists, two steps
  // are taken. A root is its own parent, so a root that does not exist ends the climb at the home
  // folder instead of looping forever.
  while (!QFileInfo(folder).isDir()) {
    const QString above = QFileInfo(folder).absolutePath();
    if (above == folder) return QDir::homePath();
    folder = above;
  }
  return folder;
}

void RequestDialog::browse() {
  const QString start = browseStart();
  // A function set in AskFolder takes the place of the folder dialog. An empty answer means
  // cancelled and leaves the text unchanged.
  const QString chosen = AskFolder ? AskFolder(start) : QFileDialog::getExistingDirectory(this, windowTitle(), start);
  if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
}

// Holds codes only; the number is still unset and the names stay empty. In a quantity the point
// counts as grouping and goes first, then the comma becomes a point: 1.250,5 gives 1250.5. In the
// reverse order the new point would be removed too, giving 12505.
RequestRecord RequestDialog::describedRequest() const {
  RequestRecord r;
  r.branch = sup::FiliProc();
  r.region = region_->currentData().toString();
  r.buyer = buyer_->currentData().toString();
  r.validFrom = validFrom_->date();
  r.validTo = validTo_->date();
  r.deadline = deadline_->date();
  r.suppliers = checkedSuppliers();
  for (int row = 0; row < lines_->rowCount(); ++row) {
    if (lines_->item(row, kLineProduct)->checkState() != Qt::Checked) continue;
    RecordLine line;
    line.product = lines_->item(row, kLineProduct)->data(Qt::UserRole).toString();
    line.brand = lines_->item(row, kLineBrand)->data(Qt::UserRole).toString();
    // The buyer types a decimal comma; the request carries a point.
    line.quantity = lines_->item(row, kLineQuantity)->text().trimmed().replace(u'.', QString()).replace(u',', u'.');
    line.unit = lines_->item(row, kLineUnit)->text().trimmed().toUpper();
    r.lines.push_back(line);
  }
  return r;
}

bool RequestDialog::generate() {
  try {
    const QString folderText = folder_->text().trimmed();
    if (folderText.isEmpty()) throw RequestRefused(texts::kDialogNoPath());
    const QDir folder(QDir::fromNativeSeparators(folderText));
    if (!folder.exists()) throw RequestRefused(texts::kNoFolder().arg(folderText));
    RequestRecord record = describedRequest();
    if (record.suppliers.isEmpty()) throw RequestRefused(texts::kDialogNoSupplier());
    if (record.lines.empty()) throw RequestRefused(texts::kDialogNoLine());
    // Every workbook is made in memory, and the mail settings checked, before the request is
    // stored.
    const std::optional<sup::MailServer> mail =
        send_->isChecked() ? std::optional(workstationMailServer()) : std::nullopt;
    std::vector<Request> workbooks;
    // requestFor() throws when a supplier can quote none of the lines, so one such supplier stops
    // the whole request while nothing is stored yet. Workbook i belongs to supplier i of the
    // record.
    for (const QString& supplier : record.suppliers) workbooks.push_back(catalogue_.requestFor(record, supplier));
    const QByteArray document = requestDocument(record);
    // The key is kept as long as the document is the same byte for byte. Pressing again after a
    // lost connection reuses it; changing a quantity from 1 to 2 makes a new one. It is set before
    // store() because a failure there jumps straight to the handler.
    if (key_.isEmpty() || document != keyDocument_) {
      key_ = newRequestKey();
      keyDocument_ = document;
    }
    RemoteRequests service;
    record.number = service.store(key_, record);
    std::map<QString, QString> paths;
    for (size_t i = 0; i < workbooks.size(); ++i) {
      // The number exists only once the server has answered, so the workbooks made earlier receive
      // it just before they are written.
      workbooks[i].header.number = record.number;
      // The supplier code keeps the names apart: request 57 for F01 goes to pedido-57-F01.xlsx. A
      // repeat that gets the same number writes to the same names.
      const QString path =
          folder.absoluteFilePath(QStringLiteral("pedido-%1-%2.xlsx").arg(record.number).arg(record.suppliers[i]));
      writeRequestWorkbook(path, workbooks[i]);
      paths[record.suppliers[i]] = path;
    }
    stored_ = record;
    QString said = texts::kDialogStored()
                       .arg(record.number)
                       .arg(sup::countText(static_cast<long long>(record.suppliers.size()), "contagem.fornecedor",
                                           "contagem.fornecedores"))
                       .arg(QDir::toNativeSeparators(folder.absolutePath()));
    bool allSent = true;
    if (mail) {
      // The request is read back because the record built here has supplier codes only, while the
      // mailer needs their addresses and company names.
      const std::vector<SupplierSend> sends = RequestMailer(service, *mail).send(service.read(record.number), paths);
      // A message that went out but could not be recorded also counts against success. One
      // supplier without an address among three turns the notice into a warning, yet the dialog
      // still closes, since the request is stored.
      for (const SupplierSend& s : sends) allSent = allSent && s.sent && s.recordFailure.isEmpty();
      said += u'\n' + sendReport(sends).join(u'\n');
    }
    sup::messageSink().show(allSent ? sup::TMsgDlgType::mtInformation : sup::TMsgDlgType::mtWarning, said, sup::mbOK);
    accept();
    return true;
  } catch (const std::exception& e) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, sup::exceptionMessage(e), sup::mbOK);
    return false;
  }
}

}  // namespace roundtrip
