#pragma once
// The buyer's and the supplier's texts of the supplier round trip (request workbook, check,
// annotated workbook), in one place.

#include <QString>

namespace roundtrip::texts {

// Request workbook.
inline const QString kInstructionsSheet = QStringLiteral("Instruções");
inline const QString kPriceInputTitle = QStringLiteral("Preço unitário");
inline const QString kPriceInputMessage = QStringLiteral("Informe o preço unitário do produto, maior que zero.");
inline const QString kPriceErrorTitle = QStringLiteral("Preço inválido");
inline const QString kPriceErrorMessage = QStringLiteral("O preço unitário deve ser um número maior que zero.");
inline const QString kRequestTitle = QStringLiteral("Pedido de cotação");

// Failures while a request is made or a workbook is written.
inline const QString kUnknownSupplier = QStringLiteral("Fornecedor %1 não cadastrado.");
inline const QString kUnknownRegion = QStringLiteral("Região %1 não cadastrada.");
inline const QString kUnknownBuyer = QStringLiteral("Comprador %1 não cadastrado.");
inline const QString kRegionNotServed = QStringLiteral("O fornecedor %1 não atende a região %2.");
inline const QString kNothingToQuote =
    QStringLiteral("O fornecedor %1 não é qualificado para nenhum produto com marca cadastrada.");
inline const QString kBadValidity = QStringLiteral("A data final da validade (%2) é anterior à inicial (%1).");
inline const QString kInvalidDate = QStringLiteral("Informe as datas de validade.");
inline const QString kWriteFailed = QStringLiteral("Não foi possível gravar a pasta de trabalho %1: %2.");
inline const QString kReadFailed = QStringLiteral("Não foi possível ler a pasta de trabalho %1: %2");
inline const QString kReplaceFailed = QStringLiteral("o arquivo pronto não pôde tomar o lugar do anterior");
inline const QString kFolderFailed = QStringLiteral("Não foi possível criar a pasta %1.");

// Annotated workbook.
inline const QString kSummarySheet = QStringLiteral("Resumo");
inline const QString kProblemColumn = QStringLiteral("PROBLEMA");
inline const QString kSummaryTitle = QStringLiteral("Correções da cotação");
inline const QString kSummaryAdvice = QStringLiteral(
    "Corrija as células marcadas em amarelo na planilha Sheet1 (o comentário de cada uma diz o problema) "
    "e devolva esta pasta de trabalho ao comprador. A coluna PROBLEMA pode ficar como está.");
inline const QString kSummaryWorkbook = QStringLiteral("Pasta de trabalho");
inline const QString kSummaryCheckedAt = QStringLiteral("Verificada em");
inline const QString kSummaryRows = QStringLiteral("Linhas de produto lidas");
inline const QString kSummaryRowsWithProblems = QStringLiteral("Linhas com problema");
inline const QString kSummaryProblems = QStringLiteral("Problemas");
inline const QString kSummaryByKind = QStringLiteral("Problemas por coluna");
inline const QString kSummaryWholeWorkbook = QStringLiteral("Problemas da pasta de trabalho inteira");

}  // namespace roundtrip::texts
