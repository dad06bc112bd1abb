/*
 * Looks up the wording of the round trip by key, one small function per text, so calling code uses
 * a C++ name and the words stay in one table. Each call asks sup::userText again; nothing is kept
 * here. The part of a key before the dot groups the entries: pedido, planilha, anotada or
 * verificacao. The compiler cannot check a key against the table, so renaming one means changing
 * both places. Callers fill markers by number, so a reworded text has to keep the ones it has.
 */
#pragma once
// The buyer's and the supplier's texts of the supplier round trip (request workbook, check,
// annotated workbook). Their words are in the table of user texts (platform/text/usertexts);
// each function gives its text with "%1", "%2"... still to be filled by QString::arg.

#include "platform/text/UserTexts.h"

namespace roundtrip::texts {

inline QString kInstructionsSheet() { return sup::userText("pedido.planilhaInstrucoes"); }
// Excel takes at most 32 characters for a validation title, and libxlsxwriter refuses a longer
// one; this also binds kPriceErrorTitle and kQuotedInputTitle.
inline QString kPriceInputTitle() { return sup::userText("pedido.precoTitulo"); }
// Validation messages may have 255 characters, counted as characters and not as UTF-8 bytes, so an
// accented letter counts once.
inline QString kPriceInputMessage() { return sup::userText("pedido.precoAjuda"); }
inline QString kPriceErrorTitle() { return sup::userText("pedido.precoInvalidoTitulo"); }
// Shown when a typed price is refused: 0 and -5 bring it up, 0.01 does not. The words have to
// agree with the rule set in writeItems.
inline QString kPriceErrorMessage() { return sup::userText("pedido.precoInvalido"); }
// Used twice by the workbook, as the document's title property and as the heading of the
// instructions. Neither use fills a marker, so a %1 here would reach the supplier as it stands.
inline QString kRequestTitle() { return sup::userText("pedido.titulo"); }
inline QString kUnknownSupplier() { return sup::userText("pedido.fornecedorNaoCadastrado"); }
inline QString kUnknownRegion() { return sup::userText("pedido.regiaoNaoCadastrada"); }
inline QString kUnknownBuyer() { return sup::userText("pedido.compradorNaoCadastrado"); }
inline QString kRegionNotServed() { return sup::userText("pedido.regiaoNaoAtendida"); }
inline QString kNothingToQuote() { return sup::userText("pedido.nadaACotar"); }
inline QString kBadValidity() { return sup::userText("pedido.validadeInvertida"); }
inline QString kInvalidDate() { return sup::userText("pedido.semValidade"); }
inline QString kWriteFailed() { return sup::userText("planilha.naoGravada"); }
inline QString kReadFailed() { return sup::userText("planilha.naoLida"); }
inline QString kFolderFailed() { return sup::userText("planilha.pastaNaoCriada"); }
inline QString kSummarySheet() { return sup::userText("anotada.planilhaResumo"); }
inline QString kProblemColumn() { return sup::userText("anotada.colunaProblema"); }
inline QString kSummaryTitle() { return sup::userText("anotada.titulo"); }
inline QString kSummaryAdvice() { return sup::userText("anotada.orientacao"); }
inline QString kSummaryWorkbook() { return sup::userText("anotada.pastaDeTrabalho"); }
inline QString kSummaryCheckedAt() { return sup::userText("anotada.verificadaEm"); }
inline QString kSummaryRows() { return sup::userText("anotada.linhasLidas"); }
inline QString kSummaryRowsWithProblems() { return sup::userText("anotada.linhasComProblema"); }
inline QString kSummaryProblems() { return sup::userText("anotada.problemas"); }
inline QString kSummaryByKind() { return sup::userText("anotada.problemasPorColuna"); }
inline QString kSummaryWholeWorkbook() { return sup::userText("anotada.problemasDaPasta"); }
inline QString kSummaryCutTexts() { return sup::userText("anotada.textosCortados"); }
inline QString kSummaryProblemColumnMoved() { return sup::userText("anotada.colunaProblemaMovida"); }
inline QString kSummaryProblemColumnMissing() { return sup::userText("anotada.colunaProblemaSemLugar"); }
inline QString kSummaryRowProblem() { return sup::userText("anotada.problemaDaLinha"); }
// Its key is under verificacao, although the entries on either side are under anotada.
inline QString kCopyNotWritten() { return sup::userText("verificacao.copiaNaoGravada"); }
inline QString kCorrectionsFolderIsLink() { return sup::userText("anotada.pastaELink"); }
// %1 is the supplier's name and %2 the registration number in bare digits, without the letter
// registrationCell puts before it in the items sheet.
inline QString kInstructionSupplier() { return sup::userText("pedido.instrucaoFornecedor"); }
// %1 is the region and %2 its name; kInstructionBuyer takes the buyer and the buyer's name in the
// same order.
inline QString kInstructionRegion() { return sup::userText("pedido.instrucaoRegiao"); }
inline QString kInstructionBuyer() { return sup::userText("pedido.instrucaoComprador"); }
// %1 is the first day and %2 the last, already turned into text as dd/MM/yyyy, for example
// 05/03/2024.
inline QString kInstructionValidity() { return sup::userText("pedido.instrucaoValidade"); }
// Written without arg, as are the note, keys, names and save texts, so a marker in any of them
// would stay visible.
inline QString kInstructionPrice() { return sup::userText("pedido.instrucaoPreco"); }
inline QString kInstructionNote() { return sup::userText("pedido.instrucaoObservacao"); }
inline QString kInstructionKeys() { return sup::userText("pedido.instrucaoChaves"); }
inline QString kInstructionNames() { return sup::userText("pedido.instrucaoNomes"); }
// Takes the place of kInstructionDecline in a workbook of no stored request, which has no COTADO
// column.
inline QString kInstructionAll() { return sup::userText("pedido.instrucaoTodos"); }
inline QString kInstructionSave() { return sup::userText("pedido.instrucaoGravar"); }
// %1 is the request's number. This paragraph and the deadline's open the instructions, and only
// for a number above 0.
inline QString kInstructionRequest() { return sup::userText("pedido.instrucaoNumero"); }
inline QString kInstructionDeadline() { return sup::userText("pedido.instrucaoPrazo"); }
// %1 is the buyer's e-mail address; the paragraph is left out when there is none.
inline QString kInstructionContact() { return sup::userText("pedido.instrucaoContato"); }
inline QString kInstructionDecline() { return sup::userText("pedido.instrucaoRecusar"); }
inline QString kQuotedInputTitle() { return sup::userText("pedido.cotadoTitulo"); }
// The hint has to name the letter N, the one entry the list in writeItems offers.
inline QString kQuotedInputMessage() { return sup::userText("pedido.cotadoAjuda"); }
inline QString kMailSubject() { return sup::userText("pedido.emailAssunto"); }
inline QString kMailReminderSubject() { return sup::userText("pedido.emailAssuntoLembrete"); }
inline QString kMailGreeting() { return sup::userText("pedido.emailSaudacao"); }
inline QString kMailReminder() { return sup::userText("pedido.emailLembrete"); }
inline QString kMailRequest() { return sup::userText("pedido.emailPedido"); }
inline QString kMailFill() { return sup::userText("pedido.emailPreencher"); }
inline QString kMailDecline() { return sup::userText("pedido.emailRecusar"); }
inline QString kMailClosing() { return sup::userText("pedido.emailDespedida"); }
inline QString kMailNoAddress() { return sup::userText("pedido.emailSemEndereco"); }
inline QString kMailSecurity() { return sup::userText("pedido.emailSeguranca"); }
inline QString kMailSent() { return sup::userText("pedido.emailEnviado"); }
inline QString kMailNotSent() { return sup::userText("pedido.emailNaoEnviado"); }
inline QString kMailNotRecorded() { return sup::userText("pedido.emailNaoRegistrado"); }
inline QString kAnswered() { return sup::userText("pedido.respondido"); }
inline QString kAnsweredLate() { return sup::userText("pedido.respondidoAtrasado"); }
inline QString kWaiting() { return sup::userText("pedido.aguardando"); }
inline QString kOverdue() { return sup::userText("pedido.semRespostaNoPrazo"); }
inline QString kNotQuoted() { return sup::userText("pedido.naoCotado"); }
// A separate entry from kOverdue, whose key pedido.semRespostaNoPrazo begins with the whole of
// this one; a search of the table for the shorter finds both.
inline QString kNoAnswer() { return sup::userText("pedido.semResposta"); }
inline QString kMapTitle() { return sup::userText("pedido.mapaTitulo"); }
inline QString kLineBelowMinimum() { return sup::userText("pedido.itemAbaixoDoMinimo"); }
inline QString kRequestBelowMinimum() { return sup::userText("pedido.abaixoDoMinimo"); }
inline QString kRequestAnswers() { return sup::userText("pedido.respostas"); }
inline QString kRemindButton() { return sup::userText("pedido.lembrar"); }
inline QString kAnswersTitle() { return sup::userText("pedido.respostasTitulo"); }
inline QString kAnswersEntry() { return sup::userText("pedido.respostasItem"); }
// %1 is the reason the scratch folder could not be made; remindNotAnswered fills it in and throws
// the text as sup::EInOutError. kNoScratchFolder has the same key ending under verificacao and is
// worded separately.
inline QString kReminderNoFolder() { return sup::userText("pedido.semPastaTemporaria"); }
// %1 is the number of lines, put in as a plain number even for 0 or 1, so the wording has to suit
// any count.
inline QString kInstructionCount() { return sup::userText("pedido.instrucaoContagem"); }
inline QString kDialogTitle() { return sup::userText("pedido.dialogoTitulo"); }
inline QString kDialogRegion() { return sup::userText("pedido.dialogoRegiao"); }
inline QString kDialogBuyer() { return sup::userText("pedido.dialogoComprador"); }
inline QString kDialogValidFrom() { return sup::userText("pedido.dialogoValidadeInicial"); }
inline QString kDialogValidTo() { return sup::userText("pedido.dialogoValidadeFinal"); }
inline QString kDialogBrowse() { return sup::userText("pedido.dialogoEscolher"); }
inline QString kDialogGenerate() { return sup::userText("pedido.dialogoGerar"); }
inline QString kDialogSuppliers() { return sup::userText("pedido.dialogoFornecedores"); }
inline QString kDialogDeadline() { return sup::userText("pedido.dialogoPrazoResposta"); }
inline QString kDialogLines() { return sup::userText("pedido.dialogoItens"); }
inline QString kDialogLineProduct() { return sup::userText("pedido.dialogoItemProduto"); }
inline QString kDialogLineBrand() { return sup::userText("pedido.dialogoItemMarca"); }
inline QString kDialogLineQuantity() { return sup::userText("pedido.dialogoItemQuantidade"); }
inline QString kDialogLineUnit() { return sup::userText("pedido.dialogoItemUnidade"); }
inline QString kDialogFolder() { return sup::userText("pedido.dialogoPasta"); }
// This text, kDialogNoLine, kDialogStored and kDialogNoPath have keys without the "dialogo" that
// the other kDialog entries carry, so a search of the table for that word passes them by.
inline QString kDialogNoSupplier() { return sup::userText("pedido.semFornecedor"); }
inline QString kDialogNoLine() { return sup::userText("pedido.semItem"); }
inline QString kDialogStored() { return sup::userText("pedido.registrado"); }
inline QString kDialogSend() { return sup::userText("pedido.dialogoEnviar"); }
inline QString kDialogSupplierEmail() { return sup::userText("pedido.dialogoEmailFornecedor"); }
inline QString kDialogSaveEmail() { return sup::userText("pedido.dialogoGravarEmail"); }
inline QString kDialogCancel() { return sup::userText("pedido.dialogoCancelar"); }
inline QString kDialogNoPath() { return sup::userText("pedido.semDestino"); }
inline QString kNoDatabase() { return sup::userText("pedido.semBanco"); }
inline QString kNoDataRows() { return sup::userText("verificacao.semLinhas"); }
inline QString kNoScratchFolder() { return sup::userText("verificacao.semPastaTemporaria"); }
inline QString kLineWhole() { return sup::userText("verificacao.linhaArquivo"); }
inline QString kLineRow() { return sup::userText("verificacao.linhaLinha"); }
inline QString kLineCell() { return sup::userText("verificacao.linhaCelula"); }
inline QString kNotChecked() { return sup::userText("verificacao.naoVerificado"); }
inline QString kClean() { return sup::userText("verificacao.semProblemas"); }
inline QString kAnnotatedAt() { return sup::userText("verificacao.copiaAnotada"); }
inline QString kCounts() { return sup::userText("verificacao.contagem"); }
inline QString kNoFolder() { return sup::userText("verificacao.pastaNaoExiste"); }

inline QString kCheckButton() { return sup::userText("verificacao.botao"); }
inline QString kCheckButtonHint() { return sup::userText("verificacao.botaoDica"); }
inline QString kCheckDone() { return sup::userText("verificacao.concluida"); }
inline QString kCheckCopies() { return sup::userText("verificacao.copias"); }

}  // namespace roundtrip::texts
