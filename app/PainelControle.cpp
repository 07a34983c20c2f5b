#include "app/PainelControle.h"

#include <utility>

#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace app {

using platform::TFieldType;
using platform::TMemTable;

namespace {

// Raised inside a run when the window is closing: the run ends at once.
struct TEncerrado {};

bool SemValor(const std::string& resultado) { return resultado == "[{}]" || resultado == "null"; }

std::string Aspas(const std::string& texto) {
  std::string out = "'";
  for (char c : texto) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

std::string TextoUltimaConsulta(const std::string& resultado) {
  if (SemValor(resultado)) return " - ";
  std::string out = resultado;
  for (char& c : out)
    if (c == '-') c = '/';
  return out;
}

TPainelControle::TPainelControle() : conectado_([] { return TCNUtils::IsNetConected(); }) {
  tableXMLPendente.FieldDefs().Add("NFPROC_FK_EMPRESA", TFieldType::ftInteger);
  tableXMLPendente.FieldDefs().Add("NFPROC_CHAVE", TFieldType::ftString, 44);
  tableXMLPendente.FieldDefs().Add("NFPROC_TIPO", TFieldType::ftString);
  tableXMLPendente.FieldDefs().Add("NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString);
  tableXMLPendente.FieldDefs().Add("NFPROC_CNPJ_EMIT", TFieldType::ftString);
  tableXMLPendente.FieldDefs().Add("NFPROC_RAZAO_EMIT", TFieldType::ftString);
  tableXMLPendente.FieldDefs().Add("NFPROC_FK_USUARIO", TFieldType::ftInteger);
  tableXMLPendente.FieldDefs().Add("CTUSU_NOME", TFieldType::ftString);
  tableXMLPendente.FieldDefs().Add("NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftString);
  tableXMLPendente.Open();
  tableDeleteXMLPendente.FieldDefs().Add("NFPROC_FK_EMPRESA", TFieldType::ftInteger);
  tableDeleteXMLPendente.FieldDefs().Add("NFPROC_CHAVE", TFieldType::ftString);
  tableDeleteXMLPendente.FieldDefs().Add("NFPROC_ID", TFieldType::ftInteger);
  tableDeleteXMLPendente.Open();
}

TPainelControle::~TPainelControle() { Encerra({}); }

void TPainelControle::Ui(const std::function<void()>& fn) {
  if (encerrando_) throw TEncerrado{};
  sincroniza_ ? sincroniza_(fn) : fn();
}

bool TPainelControle::AtualizaPainelInformacoes(const std::string& idEmpresa, IPainelVisao& visao) {
  if (idEmpresa.empty() || encerrando_) return false;
  bool livre = false;
  if (!AtualizandoPainel.compare_exchange_strong(livre, true)) return false;
  // The flag was free, so no run is doing its work; the last one's thread may
  // still be ending after clearing the flag, and would make the start be
  // refused: it is waited for (a few instructions, no hand-off left).
  tarefa_.Aguarda({});
  const bool iniciada = tarefa_.Inicia([this, idEmpresa, &visao] {
    try {
      Executa(idEmpresa, visao);
    } catch (...) {
      // A run ends silently: the window was closing or a step could not be set up.
    }
    AtualizandoPainel = false;
  });
  if (!iniciada) AtualizandoPainel = false;
  return iniciada;
}

void TPainelControle::Executa(const std::string& idEmpresa, IPainelVisao& visao) {
  if (!conectado_ || !conectado_()) return;
  ++execucoes_;
  Ui([&] { visao.InicioAtualizacao(ContadorAtualizacaoPainel > 5); });

  // The six reads, in the order of the tiles; each field shows its text
  // "before the read" when the read cannot even be set up.
  struct Leitura {
    TURLPainelPrincipal tipo;
    std::string TValoresPainel::*campo;
    bool semValorMantemAntes;  // "[{}]" or "null" keep the text before the read
  };
  static const Leitura leituras[] = {
      {TURLPainelPrincipal::tUrlPDatUltimaConsulta, &TValoresPainel::F_DataUltimaConsulta, true},
      {TURLPainelPrincipal::tUrlPNotasSemManifestar, &TValoresPainel::F_NotasSemManifestar, false},
      {TURLPainelPrincipal::tUrlPQtdeEntradaMes, &TValoresPainel::F_QtdeNFeEntradaMes, false},
      {TURLPainelPrincipal::tUrlPCTeEntradaMes, &TValoresPainel::F_QtdeCTeEntradaMes, false},
      {TURLPainelPrincipal::tUrlPQtdeSaidaMes, &TValoresPainel::F_QtdeNFeSaidaMes, false},
      {TURLPainelPrincipal::tUrlPUltNFSaidaIntegrada, &TValoresPainel::F_UltNFeSaidaIntegrada, true},
  };
  TValoresPainel novos;
  bool completa = true;
  for (const auto& l : leituras) {
    if (encerrando_) throw TEncerrado{};
    const std::string antes = novos.*l.campo;
    try {
      TRestEntityTrelvano rest(l.tipo);
      TMemTable tabela;  // one text column VALOR
      tabela.FieldDefs().Add("VALOR", TFieldType::ftString);
      tabela.Open();
      std::string resultado = rest.getInfoPainelPrincipal(tabela, idEmpresa);
      if (l.tipo == TURLPainelPrincipal::tUrlPDatUltimaConsulta)
        resultado = TextoUltimaConsulta(resultado);
      else if (l.semValorMantemAntes && SemValor(resultado))
        resultado = antes;
      novos.*l.campo = resultado;
    } catch (const std::exception&) {
      novos.*l.campo = antes;
      completa = false;
      break;
    }
  }
  Valores = novos;
  // The loading panels go away even when a read could not be set up.
  Ui([&] { visao.MostraValores(Valores); });
  if (!completa) return;

  const bool pedido = recargaSolicitada_.exchange(false);
  if (ContadorAtualizacaoPainel < 6 && !pedido) {
    ++ContadorAtualizacaoPainel;
    return;
  }
  Ui([&] { visao.InicioListaPendentes(); });
  const std::string falha = CarregaNotasPendentes(idEmpresa);
  ContadorAtualizacaoPainel = 1;
  if (tableXMLPendente.RecordCount() > 0) {
    tableXMLPendente.First();
    if (tableXMLPendente.FieldByName("NFPROC_FK_EMPRESA").AsInteger() > 0) {
      int posicao = 0;
      for (; !tableXMLPendente.Eof(); tableXMLPendente.Next()) {
        const std::string empresa = tableXMLPendente.FieldByName("NFPROC_FK_EMPRESA").AsString();
        const std::string chave = tableXMLPendente.FieldByName("NFPROC_CHAVE").AsString();
        const std::string fornecedor = tableXMLPendente.FieldByName("NFPROC_RAZAO_EMIT").AsString();
        platform::TDateTime gravacao = 0;
        try {
          gravacao = platform::ValueAsDateTime(tableXMLPendente.FieldByName("NFPROC_DATA_HORA_GRAVACAO").Value());
        } catch (const std::exception&) {
          // A date the server wrote in another form shows no date.
        }
        const int p = ++posicao;
        Ui([&] { visao.AdicionaNotaPendente(p, empresa, chave, fornecedor, gravacao); });
      }
    }
  }
  Ui([&] { visao.FimListaPendentes(falha); });
}

std::string TPainelControle::CarregaNotasPendentes(const std::string& idEmpresa) {
  // A failed read shows no row, never the rows of an earlier company, and
  // says it failed: an empty list would read as "nothing pending". The list
  // refreshes itself on the timer, so the failure is told in the panel, not
  // in a dialog at every refresh.
  tableXMLPendente.EmptyDataSet();
  TRestEntityTrelvano rest(TURLPainelPrincipal::tURLDownloadPendente);
  const std::string resposta = rest.getDownloadPendente(tableXMLPendente, idEmpresa);
  if (!RespostaDeFalha(resposta)) return {};
  tableXMLPendente.EmptyDataSet();
  return TextoFalhaLeitura(resposta);
}

void TPainelControle::Encerra(const std::function<void()>& processa) {
  encerrando_ = true;
  tarefa_.Aguarda(processa);
}

TExclusaoPendente TPainelControle::ExcluiNotaPendente(const std::string& chave, const std::string& idEmpresa) {
  TExclusaoPendente r;
  try {
    TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
    tableDeleteXMLPendente.EmptyDataSet();
    // The rows of a key are the note's and its events': the card stands for
    // a waiting one (a row already complete is never taken for it), the
    // note's own before an event's.
    const std::string leitura = rest.get(
        tableDeleteXMLPendente,
        TCNUtils::adjustParameter("SELECT NFPROC_ID,NFPROC_CHAVE,NFPROC_FK_EMPRESA FROM NFE_PROCESSAMENTO WHERE "
                                  "NFPROC_CHAVE = " +
                                  Aspas(chave) + " AND  NFPROC_FK_EMPRESA = " + idEmpresa +
                                  " AND NFPROC_REGISTRO_PROCESSADO IN ('P', 'F') ORDER BY CASE WHEN NFPROC_TIPO = "
                                  "'N' THEN 0 ELSE 1 END, NFPROC_ID"));
    if (RespostaDeFalha(leitura)) {
      r.Resposta = leitura;
      return r;
    }
    if (tableDeleteXMLPendente.IsEmpty()) return r;
    tableDeleteXMLPendente.First();
    const auto& id = tableDeleteXMLPendente.FieldByName("NFPROC_ID");
    if (id.IsNull() || id.AsInteger() <= 0) return r;
    r.Encontrado = true;
    const std::string resposta = rest.Delete(tableDeleteXMLPendente, id.AsString());
    r.Excluido = resposta.find("Sucess:") != std::string::npos;
    if (!r.Excluido) r.Resposta = resposta.empty() ? "O servidor não confirmou a exclusão." : resposta;
  } catch (const std::exception& e) {
    r.Resposta = e.what();
  }
  return r;
}

}  // namespace app
