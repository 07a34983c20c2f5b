/*
 * Holds the table of the five manifest operations and the steps that arm them over in-memory
 * copies of the list. The window calls them in this order: LinhaAtual before the selection filter,
 * then RecusaArmacao and AvisoLimite, then VerificaEventoExistente on a worker's copy, then
 * AplicaSituacoes back onto the grid's table, and finally ContinuaArmacao. Row state travels in
 * the columns selecionar, Situacao_Temp and NFSITUACAOENVIO, and GravaSituacao always writes the
 * last two together. CopiaLinhasVisiveis and AplicaSituacoes move rows between the grid's table
 * and a private copy, matching them by NFE_ID.
 */
#include "windows/manager/ManifestoEventos.h"

#include <array>

#include "platform/Text.h"
#include "windows/manager/EventosCentral.h"

namespace gerenciar {

using platform::TMemTable;
using TTipo = TAviso::TTipo;

namespace {

// These refusal and limit texts are shared by the three NF-e entries. The CT-e desacordo entry
// carries its own cancelled text, and the CT-e confirmation has none.
constexpr const char* kNFeCancelada = "NF-e com situação cancelada. Não é permitido a alteração da mesma! ";
constexpr const char* kNFePelm = "NF-e já processada na Pelm. Nâo é permitido a alteração da mesma! ";
constexpr const char* kLimiteNFe = "Selecione apenas 35 notas por vez, para serem manifestadas! ";
constexpr const char* kLimiteCTe = "Selecione apenas 20 Conhecimentos por vez, para serem manifestadas! ";

// DefinicaoOperacao looks entries up with at() on the TOperacao value cast to an index. The entry
// at index i must therefore be the one whose TOperacao converts to i. Each initializer follows the
// field order of TDefinicaoOperacao. The two CT-e entries cap a run at 20 rows instead of 35.
const std::array<TDefinicaoOperacao, 5> kOperacoes{{
    {TOperacao::opConfirmacao, false, "Confirmar", "210200", dfe::TpcnTpEvento::teManifDestConfirmacao,
     kTipoConfirmacao, "CONFIRMAÇÃO NF-E", 35, {TTipo::ToastErro, kLimiteNFe}, kNFeCancelada, kNFePelm,
     {TTipo::ToastErro,
      "Existem nota(s) selecionada(s) que já foram confirmadas! Essa(s) nota(s) serão descartada(s)! "},
     {TTipo::ToastErro, "Operação cancelada! Todas as notas selecionadas já foram confirmadas! "}, false,
     "Confirmando Operação", false},
    {TOperacao::opDesconhecimento, false, "Desconhecer", "210220", dfe::TpcnTpEvento::teManifDestDesconhecimento,
     kTipoDesconhecimento, "DESCONHECIMENTO OPERAÇÃO", 35, {TTipo::ToastErro, kLimiteNFe}, kNFeCancelada, kNFePelm,
     {TTipo::ToastErro,
      "Existem nota(s) selecionada(s) que já foram manifestadas como desconhecimento da operação! Essa(s) "
      "nota(s) serão descartada(s)! "},
     {TTipo::ToastErro,
      "Operação cancelada! Todas as notas selecionadas já foram manifestadas como desconhecimento da operação! "},
     true, "Desconhecimento da Operação", true},
    {TOperacao::opOperacaoNaoRealizada, false, "OP. Não Realizada", "210240",
     dfe::TpcnTpEvento::teManifDestOperNaoRealizada, kTipoNaoRealizada, "OPERAÇÃO NÃO REALIZADA", 35,
     {TTipo::Informacao, "Selecione apenas 35 notas por vez, para serem manifestadas."}, kNFeCancelada, kNFePelm,
     {TTipo::Informacao,
      "Existem nota(s) selecionada(s) que já foram manifestadas, como operação não realizada!\n"
      "Essa(s) nota(s) serão descartada(s)."},
     {TTipo::Informacao,
      "Operação cancelada!\nTodas as notas selecionadas, já foram manifestadas como operação não realizada!"},
     true, "Operação não realizada.", true},
    {TOperacao::opConfirmacaoCTe, true, "Confirmar CT-e   [ Pelm ]", "999999", dfe::TpcnTpEvento::teNaoMapeado,
     kTipoConfirmacaoCTe, "CONFIRMAÇÃO CT-E", 20, {TTipo::ToastErro, kLimiteCTe}, nullptr, nullptr,
     {TTipo::ToastErro,
      "Existem conhecimento(s) selecionado(s) que já foram confirmado(s)! Esse(s) conhecimentos(s) serão "
      "descartado(s)! "},
     {TTipo::ToastErro, "Operação cancelada! Todas os conhecimentos selecionados já foram confirmados! "}, true,
     "Confirmação do CT-e.", false},
    {TOperacao::opDesacordo, true, "Desacordo", "610110", dfe::TpcnTpEvento::tePrestDesacordo, kTipoDesacordoCTe,
     "DESACORDO CT-E", 20, {TTipo::ToastErro, kLimiteCTe},
     "CT-e com situação cancelada. Não é permitido a alteração da mesma! ", nullptr,
     {TTipo::ToastErro,
      "Existem conhecimento(s) selecionado(s) que já tenham evento de desacordo! Esse(s) conhecimentos(s) serão "
      "descartado(s)! "},
     {TTipo::ToastErro, "Operação cancelada! Todas os conhecimentos selecionados já houve desacordo! "}, true,
     "Desacordo de Serviço.", true},
}};

// Reads a cell by row index, so the cursor does not move. A missing field gives an empty string,
// which RecusaDaLinha treats as allowed.
std::string Texto(const TMemTable& t, int linha, const char* campo) {
  const auto* f = t.FindField(campo);
  return f ? t.CellText(linha, static_cast<std::size_t>(f->Index())) : std::string();
}

// The refusal of one row, nullptr when it may be manifested.
const char* RecusaDaLinha(const TDefinicaoOperacao& op, const std::string& situacao, const std::string& pelm) {
  // The cancelled check comes first, so a row that is both cancelled and recorded gets the
  // cancelled text. A nullptr text switches its check off, which is why the CT-e confirmation
  // entry never refuses a row.
  if (op.RecusaCancelada && situacao == "C") return op.RecusaCancelada;
  if (op.RecusaPelm && pelm == "C") return op.RecusaPelm;
  return nullptr;
}

}  // namespace

// at() throws std::out_of_range for a value past the fifth entry instead of reading beyond the
// array.
const TDefinicaoOperacao& DefinicaoOperacao(TOperacao op) { return kOperacoes.at(static_cast<std::size_t>(op)); }

TLinhaNota LinhaAtual(const TMemTable& lista) {
  TLinhaNota l;
  // LinhaAtual is called before the selection filter, so it captures the row the cursor was on. An
  // inactive or empty table gives a row with id 0 and empty texts, which passes every refusal.
  if (!lista.Active() || lista.IsEmpty()) return l;
  auto campo = [&](const char* nome) {
    const auto* f = lista.FindField(nome);
    return f ? f->AsString() : std::string();
  };
  // A missing or null NFE_ID stays 0.
  if (const auto* id = lista.FindField("NFE_ID")) l.NFE_ID = id->IsNull() ? 0 : id->AsInteger();
  l.NFE_NUMERO = campo("NFE_NUMERO");
  l.NFE_SITUACAO = campo("NFE_SITUACAO");
  l.NFE_SIT_NF_PELM = campo("NFE_SIT_NF_PELM");
  return l;
}

std::optional<TAviso> RecusaArmacao(const TDefinicaoOperacao& op, const TLinhaNota& atual, const TMemTable& marcadas) {
  // The current row is judged first, even when it is not ticked, and its refusal wins. After that,
  // the first refusing row of marcadas decides. Example: for opDesacordo, a row with NFE_SITUACAO
  // "C" yields the CT-e cancelled text, but a row with only NFE_SIT_NF_PELM "C" passes, because
  // RecusaPelm is nullptr.
  if (const char* r = RecusaDaLinha(op, atual.NFE_SITUACAO, atual.NFE_SIT_NF_PELM)) return TAviso{TTipo::ToastErro, r};
  if (!marcadas.Active()) return std::nullopt;
  for (int i = 0; i < marcadas.RecordCount(); ++i)
    if (const char* r = RecusaDaLinha(op, Texto(marcadas, i, "NFE_SITUACAO"), Texto(marcadas, i, "NFE_SIT_NF_PELM")))
      return TAviso{TTipo::ToastErro, r};
  return std::nullopt;
}

std::optional<TAviso> AvisoLimite(const TDefinicaoOperacao& op, int marcadas) {
  // The comparison is strictly greater: with Limite 35, 35 ticked rows pass and 36 get the
  // message.
  if (marcadas > op.Limite) return op.AvisoLimite;
  return std::nullopt;
}

std::vector<int> IdsDaLista(const TMemTable& lista) {
  std::vector<int> ids;
  if (!lista.Active()) return ids;
  // FieldByName is used without a null check, so the table must have NFE_ID. Cells are read by
  // index, leaving the cursor where it was.
  const auto& f = lista.FieldByName("NFE_ID");
  for (int i = 0; i < lista.RecordCount(); ++i)
    ids.push_back(static_cast<int>(platform::ValueAsInt64(lista.Cell(i, static_cast<std::size_t>(f.Index())))));
  return ids;
}

void GravaSituacao(TMemTable& lista, const std::string& situacao) {
  // Edit and Post around both writes keep the two state columns equal on the current row. The
  // caller must position the cursor first.
  lista.Edit();
  lista.FieldByName("NFSITUACAOENVIO").SetAsString(situacao);
  lista.FieldByName("Situacao_Temp").SetAsString(situacao);
  lista.Post();
}

TVerificacao VerificaEventoExistente(TMemTable& lista, const std::string& codigoEvento) {
  TVerificacao v;
  TMemTable tableChecaEvento;
  // The ids are taken before the loop, so the walk does not depend on row positions while Locate
  // moves the cursor and rows are edited. One scratch table is reused for every ChecaEvento call.
  for (int id : IdsDaLista(lista)) {
    // An id that can no longer be located is skipped and left as it was.
    if (!lista.Locate("NFE_ID", static_cast<std::int64_t>(id))) continue;
    // existe is reset for each row, so one row's answer never carries over to the next.
    bool existe = false;
    const auto lido = ChecaEvento(tableChecaEvento, codigoEvento, id, existe);
    // A failed read keeps the row ticked and waiting. Its number and error are recorded for the
    // notice that ContinuaArmacao builds.
    if (!lido.Ok) {
      v.Falhas.push_back({id, lista.FieldByName("NFE_NUMERO").AsString(), lido.Erro});
      GravaSituacao(lista, kAguardando);
      continue;
    }
    if (!existe) {
      GravaSituacao(lista, kAguardando);
      continue;
    }
    // A dropped row is unticked and both of its states are emptied. AplicaSituacoes later copies
    // this back onto the grid's table.
    v.Descartadas = true;
    lista.Edit();
    lista.FieldByName("selecionar").SetAsBoolean(false);
    lista.FieldByName("Situacao_Temp").SetAsString("");
    lista.FieldByName("NFSITUACAOENVIO").SetAsString("");
    lista.Post();
  }
  // Leaves the cursor on the first row for the caller.
  lista.First();
  return v;
}

TContinuacao ContinuaArmacao(const TDefinicaoOperacao& op, const TVerificacao& verificacao, int restantes) {
  TContinuacao c;
  // Notices are added in a fixed order: the discarded notice, then the failures, then the
  // cancelled notice. Example: 3 ticked rows with 1 dropped and 1 failed leave restantes at 2.
  // That gives Avisos {Descartadas, failure text} and Arma true.
  if (verificacao.Descartadas) c.Avisos.push_back(op.Descartadas);
  if (!verificacao.Falhas.empty()) {
    std::vector<std::string> numeros;
    for (const auto& f : verificacao.Falhas) numeros.push_back(f.NFE_NUMERO);
    // All failing numbers are joined with ", ", but only the first failure's error text is shown,
    // for example "12, 15: <first error>".
    c.Avisos.push_back({TTipo::ToastErro, std::string("Não foi possível verificar no servidor os eventos já registrados ") +
                                              (op.CTe ? "do(s) conhecimento(s) " : "da(s) nota(s) ") +
                                              platform::JoinStrings(numeros, ", ") + ": " +
                                              verificacao.Falhas.front().Erro +
                                              (op.CTe ? " Esse(s) conhecimento(s) seguem selecionados para o envio."
                                                      : " Essa(s) nota(s) seguem selecionadas para o envio.")});
  }
  // restantes is the row count the window reads after applying the check. Zero or less means
  // nothing is left to send, so the cancelled notice is shown and no send page opens.
  if (restantes <= 0) {
    c.Avisos.push_back(op.Cancelada);
    c.PesquisaNovamente = op.PesquisaAoCancelar;
    return c;
  }
  c.Arma = true;
  return c;
}

void CopiaLinhasVisiveis(const TMemTable& origem, TMemTable& destino) {
  std::vector<platform::TFieldDef> campos;
  // Field definitions and all cell values are gathered from origem before destino is touched.
  // destino is then closed and its definitions cleared, so any earlier content is replaced.
  for (std::size_t c = 0; c < origem.FieldCount(); ++c) {
    const auto& f = origem.Fields(c);
    campos.push_back({f.FieldName(), f.DataType(), f.Size()});
  }
  std::vector<std::vector<platform::TFieldValue>> linhas;
  for (int r = 0; r < origem.RecordCount(); ++r) {
    std::vector<platform::TFieldValue> linha;
    for (std::size_t c = 0; c < campos.size(); ++c) linha.push_back(origem.Cell(r, c));
    linhas.push_back(std::move(linha));
  }
  destino.Close();
  destino.FieldDefs().Clear();
  for (const auto& c : campos) destino.FieldDefs().Add(c.Name, c.DataType, c.Size);
  // The copy keeps origem's field order, so column index c in one table is column c in the other.
  destino.Load(campos, std::move(linhas));
}

void AplicaSituacoes(const TMemTable& de, TMemTable& para) {
  // Rows are matched by NFE_ID rather than by position, so de may be a full copy or a one-row
  // table. Ids absent from para are skipped.
  if (!de.Active() || !para.Active()) return;
  const char* campos[] = {"selecionar", "Situacao_Temp", "NFSITUACAOENVIO"};
  const auto& id = de.FieldByName("NFE_ID");
  // The filter and the record number are saved so the filter can be lifted during the walk. This
  // lets Locate reach rows the filter hides, and both are restored afterwards.
  const bool filtrada = para.Filtered();
  const int atual = para.RecNo();
  // DisableControls is paired with EnableControls on both the normal path and the exception path,
  // which rethrows.
  para.DisableControls();
  try {
    para.SetFiltered(false);
    for (int r = 0; r < de.RecordCount(); ++r) {
      const auto valor = de.Cell(r, static_cast<std::size_t>(id.Index()));
      if (!para.Locate("NFE_ID", valor)) continue;
      para.Edit();
      // Only fields present in de are copied. The one-row table from the run's status callback has
      // no selecionar column, so the row's tick stays as it is.
      for (const char* c : campos)
        if (const auto* origem = de.FindField(c))
          para.FieldByName(c).SetValue(de.Cell(r, static_cast<std::size_t>(origem->Index())));
      para.Post();
    }
    para.SetFiltered(filtrada);
    // If the restored view now has fewer rows than the saved position, the cursor is left where
    // the walk ended.
    if (atual > 0 && atual <= para.RecordCount()) para.SetRecNo(atual);
  } catch (...) {
    para.EnableControls();
    throw;
  }
  para.EnableControls();
}

int Caracteres(const std::string& texto) {
  int n = 0;
  // Counts UTF-8 code points by skipping continuation bytes (top bits 10). "ação" is 6 bytes and
  // counts as 4 characters.
  for (unsigned char ch : texto)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

// Counting happens after trimming. Fifteen spaces fail, while fifteen accented letters pass even
// though they take 30 bytes.
bool JustificativaValida(const std::string& texto) { return Caracteres(platform::Trim(texto)) >= 15; }

}  // namespace gerenciar
