#include "windows/manager/EnvioManifesto.h"

#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "dfe/core/Exceptions.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"
#include "windows/download/PastasXML.h"
#include "windows/manager/ConfirmacaoCTe.h"
#include "windows/manager/EventosCentral.h"

namespace gerenciar {

using platform::TMemTable;

namespace {

constexpr const char* kCabecalhoEnvio = "Enviando evento";
constexpr const char* kJaRegistradoNoServidor =
    "O evento desta nota já está registrado no servidor do Trelvano (enviado por outra estação ou por um envio "
    "anterior); nada mais foi gravado.";

void DeclaraErros(TMemTable& t) {
  t.Close();
  t.FieldDefs().Clear();
  t.FieldDefs().Add("idNF", platform::TFieldType::ftInteger);
  t.FieldDefs().Add("Mensagem", platform::TFieldType::ftString, 500);
  t.Open();
}

// Two texts on two lines, leaving out an empty one.
std::string Linhas(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "\n" + b;
}

}  // namespace

std::string ArquivoEventoNFe(const std::string& pastaEvento, const std::string& codigoEvento, const std::string& chave) {
  // The key comes from the note's row: only an access key names a file.
  if (!platform::ChaveDeAcessoNoCaminho(chave, platform::kDigitosChaveDFe)) return {};
  return (std::filesystem::path(pastaEvento) / (codigoEvento + chave + "01-procEventoNFe.xml")).string();
}

bool LeArquivoEventoNFe(dfe::nfe::TVORuNFe& leitura, const std::string& arquivo, const std::string& codigoEvento,
                        const std::string& chave, TEventoArquivo& evento) {
  auto& eventos = leitura.EventoNFe().Evento;
  eventos.Clear();
  std::error_code ec;
  if (!std::filesystem::exists(arquivo, ec)) return false;
  try {
    if (!leitura.EventoNFe().LerXML(arquivo) || eventos.Count() == 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  const auto& item = eventos.Items(0);
  if (item.InfEvento.chNFe != chave || item.InfEvento.TipoEvento() != codigoEvento ||
      item.RetInfEvento.dhRegEvento == 0)
    return false;
  evento.dhRegEvento = item.RetInfEvento.dhRegEvento;
  evento.xJust = platform::Trim(item.InfEvento.detEvento.xJust);
  return true;
}

TEnvioManifesto::TEnvioManifesto(TConfiguradorGerenciar& configurador, TComponentesGerenciar& componentes,
                                 IAcompanhamentoEnvio& acompanhamento, TRelogio agora)
    : configurador_(configurador),
      componentes_(componentes),
      acompanhamento_(acompanhamento),
      agora_(agora ? std::move(agora) : TRelogio(platform::Now)) {
  DeclaraErros(cdsMensagemErro);
}

std::string TEnvioManifesto::Rejeicao(int cStat, const std::string& xMotivo) {
  return std::to_string(cStat) + " - " + xMotivo;
}

int TEnvioManifesto::Executa(TOperacao op, TMemTable& lista, const std::string& justificativa) {
  DeclaraErros(cdsMensagemErro);
  falhas_.clear();
  justificativa_ = platform::Trim(justificativa);
  int codigo = configurador_.ConfiguraComponenteNFe(componentes_.NFe);
  if (codigo == kConfiguracaoPronta) codigo = configurador_.ConfiguraComponenteCTe(componentes_.CTe);
  mensagemConfiguracao_ = configurador_.Mensagem();
  if (codigo != kConfiguracaoPronta) return codigo;
  const auto& definicao = DefinicaoOperacao(op);
  switch (op) {
    case TOperacao::opConfirmacao:
    case TOperacao::opDesconhecimento:
    case TOperacao::opOperacaoNaoRealizada:
      EventoNFe(definicao, lista);
      break;
    case TOperacao::opConfirmacaoCTe:
      TConfirmacaoCTe(*this).EventoOperacaoConfirmacaoCTe(lista);
      break;
    case TOperacao::opDesacordo:
      TConfirmacaoCTe(*this).EventoOperacaoDesacordoCTe(lista);
      break;
  }
  lista.First();
  return codigo;
}

TAviso TEnvioManifesto::AvisoFim(int codigo) const {
  if (codigo != kConfiguracaoPronta) return {TAviso::TTipo::ToastErro, TextoConfiguracao(codigo, mensagemConfiguracao_)};
  // The rows show their own outcome (a stopped run's unsent notes keep
  // waiting); the closing text points at them.
  return {TAviso::TTipo::ToastSucesso, TextoConfiguracao(kConfiguracaoPronta)};
}

std::string TEnvioManifesto::MensagemErro(int idNF) const {
  const auto& id = cdsMensagemErro.FieldByName("idNF");
  const auto& msg = cdsMensagemErro.FieldByName("Mensagem");
  for (int i = 0; i < cdsMensagemErro.RecordCount(); ++i)
    if (platform::ValueAsInt64(cdsMensagemErro.Cell(i, static_cast<std::size_t>(id.Index()))) == idNF)
      return cdsMensagemErro.CellText(i, static_cast<std::size_t>(msg.Index()));
  return {};
}

void TEnvioManifesto::Status(const std::string& cabecalho, int contador, const TMemTable& lista,
                             const std::string& texto) {
  acompanhamento_.Status(cabecalho + " [ " + std::to_string(contador) + "/" + std::to_string(lista.RecordCount()) +
                         " ]\n" + texto);
}

void TEnvioManifesto::Situacao(TMemTable& lista, const std::string& situacao) {
  GravaSituacao(lista, situacao);
  acompanhamento_.SituacaoNota(lista.FieldByName("NFE_ID").AsInteger(), situacao);
}

void TEnvioManifesto::Falha(TMemTable& lista, const std::string& mensagem) {
  Situacao(lista, kFalhou);
  falhas_.insert(lista.FieldByName("NFE_ID").AsInteger());
  Aviso(lista, mensagem);
}

void TEnvioManifesto::Aviso(TMemTable& lista, const std::string& mensagem) {
  const int id = lista.FieldByName("NFE_ID").AsInteger();
  // One row per note: a second failure of the same note adds its reason.
  if (cdsMensagemErro.Locate("idNF", static_cast<std::int64_t>(id))) {
    const std::string anterior = cdsMensagemErro.FieldByName("Mensagem").AsString();
    cdsMensagemErro.Edit();
    cdsMensagemErro.FieldByName("Mensagem").SetAsString(Linhas(anterior, mensagem));
    cdsMensagemErro.Post();
    return;
  }
  cdsMensagemErro.Append();
  cdsMensagemErro.FieldByName("idNF").SetAsInteger(id);
  cdsMensagemErro.FieldByName("Mensagem").SetAsString(mensagem);
  cdsMensagemErro.Post();
}

bool TEnvioManifesto::EventoNFe(const TDefinicaoOperacao& op, TMemTable& lista) {
  auto& nfe = componentes_.NFe;
  bool gravou = false;
  contador_ = 1;
  for (int id : IdsDaLista(lista)) {
    if (interrompido_) break;
    if (!lista.Locate("NFE_ID", static_cast<std::int64_t>(id))) continue;
    const std::string numero = lista.FieldByName("NFE_NUMERO").AsString();
    const std::string chave = lista.FieldByName("NFE_CHAVE").AsString();
    Status(kCabecalhoEnvio, contador_, lista, "carregando dados da nota: " + numero);

    // Another workstation (or a run of this one that stopped halfway) may
    // have recorded the event since the arming's check: nothing is sent.
    if (EventoNoServidor(op, id)) {
      Status(kCabecalhoEnvio, contador_, lista, "evento já registrado no servidor do Trelvano. nada foi enviado.");
      Situacao(lista, kConcluido);
      Aviso(lista, kJaRegistradoNoServidor);
      gravou = true;
      acompanhamento_.AvancaProgresso();
      ++contador_;
      continue;
    }

    nfe.EventoNFe().Evento.Clear();
    configurador_.ConfiguraComponenteNFe(nfe);
    nfe.Configuracoes().WebServices().AguardarConsultaRet = 10000;
    auto& ev = nfe.EventoNFe().Evento.New().InfEvento;
    ev.tpAmb = nfe.Configuracoes().WebServices().Ambiente();
    ev.chNFe = chave;
    ev.CNPJ = download::DigitosCNPJ(Dados().EmpresaAtivaCNPJ);
    ev.dhEvento = Agora() - 3.0 / platform::MinsPerDay;
    ev.tpEvento = op.Evento;
    ev.SetcOrgao(91);
    if (op.Operacao == TOperacao::opOperacaoNaoRealizada) ev.detEvento.xJust = justificativa_;

    auto& env = nfe.WebServices().EnvEvento();
    try {
      Status(kCabecalhoEnvio, contador_, lista, "evento enviado a sefaz...");
      // A batch the component did not accept (an answer of false, its
      // failure taken by the log) leaves the note waiting, without an error
      // row: the next run sends it again.
      if (nfe.EnviarEvento(1)) {
        const std::string arquivo =
            ArquivoEventoNFe(nfe.Configuracoes().Arquivos().PathEvento, op.CodigoEvento, chave);
        // The items are copied: the steps below may run other exchanges on
        // the component.
        std::vector<std::pair<int, std::string>> itens;
        auto& retornos = env.EventoRetorno().retEvento;
        for (int i = 0; i < retornos.Count(); ++i)
          itens.emplace_back(retornos.Items(i).RetInfEvento.cStat, retornos.Items(i).RetInfEvento.xMotivo);
        for (const auto& [cStat, xMotivo] : itens) TrataRetornoNFe(op, lista, contador_, cStat, xMotivo, arquivo);
        gravou = lista.FieldByName("Situacao_Temp").AsString() == kConcluido;
      }
    } catch (const std::exception& e) {
      Falha(lista,
            Linhas(env.xMotivo(), dfe::TextoDaFalhaParaUsuario(e, nfe.Configuracoes().WebServices().TimeOut())));
      Status(kCabecalhoEnvio, contador_, lista, "sefaz fora do ar.");
    }
    acompanhamento_.AvancaProgresso();
    ++contador_;
    if (!interrompido_) acompanhamento_.Pausa(500);
  }
  return gravou;
}

bool TEnvioManifesto::EventoNoServidor(const TDefinicaoOperacao& op, int idNota) {
  platform::TMemTable tableChecaEvento;
  bool existe = false;
  // A read that fails is no "not there": the steps that follow check again
  // before they write.
  return ChecaEvento(tableChecaEvento, op.CodigoEvento, idNota, existe).Ok && existe;
}

void TEnvioManifesto::RegistraManifesto(const TDefinicaoOperacao& op, int idNota) {
  // Who manifested the note: one row per event the authority registered,
  // whoever sent it; a refused record does not change the note's outcome.
  bool inserido = false;
  InsereManifestoUmaVez(idNota, op.Manifesto, Dados().UsuarioLogadoID, Dados().EmpresaAtivaID, Agora(), inserido);
}

bool TEnvioManifesto::Gravado(const TResultadoCentral& gravacao, const TDefinicaoOperacao& op, int idNota) {
  // A write that failed because another workstation's write of the same
  // event went first (its row kept, this one's removed) leaves the note
  // with its event all the same.
  return gravacao.Ok || EventoNoServidor(op, idNota);
}

TResultadoCentral TEnvioManifesto::RegistraEventoAgora(const TDefinicaoOperacao& op, int idNota) {
  TNovoEvento evento;
  evento.idNota = idNota;
  evento.tipo = op.TipoEvento;
  evento.dataHora = evento.dataCadastro = Agora();
  evento.justificativa = justificativa_;
  bool inserido = false;
  return InsereEventoUmaVez(evento, inserido);
}

void TEnvioManifesto::TrataRetornoNFe(const TDefinicaoOperacao& op, TMemTable& lista, int contador, int cStat,
                                      const std::string& xMotivo, const std::string& arquivoEvento) {
  Status(kCabecalhoEnvio, contador, lista, "codigo retorno: " + std::to_string(cStat));
  const int idNota = lista.FieldByName("NFE_ID").AsInteger();
  if (cStat == 128 || cStat == 135 || cStat == 136) {
    RegistraManifesto(op, idNota);
    const auto gravado = RegistraEventoAgora(op, idNota);
    if (!Gravado(gravado, op, idNota)) {
      Falha(lista, "Evento registrado na SEFAZ, mas não gravado no servidor do Trelvano: " + gravado.Erro +
                       " Use \"Atualizar Evento por Arquivo Gerado\" para gravá-lo.");
      return;
    }
    Situacao(lista, kConcluido);
    Status(kCabecalhoEnvio, contador, lista, "sucesso... evento registrado na sefaz");
    return;
  }
  if (cStat == 573) {
    Status(kCabecalhoEnvio, contador, lista, "duplicidade evento. localizando arquivo para consulta.");
    Duplicidade(op, lista, contador, xMotivo, arquivoEvento);
    return;
  }
  if (cStat >= 489 && cStat <= 658 && cStat != 656) {
    Status(kCabecalhoEnvio, contador, lista, "retorno do evento com rejeição. localizando arquivo para consulta.");
    ArquivoSalvo(op, lista, xMotivo, arquivoEvento);
    return;
  }
  // Excessive use (656) and any other answer: the event was not registered
  // and the note keeps waiting, so that the next run sends it again.
}

void TEnvioManifesto::Duplicidade(const TDefinicaoOperacao& op, TMemTable& lista, int contador,
                                  const std::string& xMotivo, const std::string& arquivoEvento) {
  // The authority has the event. Another workstation that sent it at the
  // same moment, or a run of this one that stopped after the send, may have
  // recorded it already.
  const int idNota = lista.FieldByName("NFE_ID").AsInteger();
  if (EventoNoServidor(op, idNota)) {
    Status(kCabecalhoEnvio, contador, lista, "evento já registrado no servidor do Trelvano.");
    Situacao(lista, kConcluido);
    Aviso(lista, Linhas(xMotivo, kJaRegistradoNoServidor));
    return;
  }
  RegistraManifesto(op, idNota);
  std::error_code ec;
  std::string motivo;
  if (!arquivoEvento.empty() && !std::filesystem::exists(arquivoEvento, ec)) {
    // The file is not on this workstation (another one sent the event, or
    // it was lost): the note's situation consult lists its events.
    Status(kCabecalhoEnvio, contador, lista, "arquivo não encontrado. consultando a situação da nota na sefaz.");
    if (BuscaEventoRegistrado(op, lista.FieldByName("NFE_CHAVE").AsString(), arquivoEvento, motivo))
      Status(kCabecalhoEnvio, contador, lista, "evento obtido na consulta da situação da nota.");
  }
  if (!arquivoEvento.empty() && std::filesystem::exists(arquivoEvento, ec)) {
    ArquivoSalvo(op, lista, xMotivo, arquivoEvento);
    return;
  }
  // No service gave the registered event: the note is recorded as
  // manifested without it, and the row says so.
  const auto gravado = RegistraEventoAgora(op, idNota);
  if (!Gravado(gravado, op, idNota)) {
    Falha(lista, Linhas(xMotivo, "O evento já registrado na SEFAZ não foi gravado no servidor do Trelvano: " +
                                     gravado.Erro));
    return;
  }
  Situacao(lista, kConcluido);
  Aviso(lista, Linhas(xMotivo, "O evento já está registrado na SEFAZ, mas o seu arquivo não está nesta estação (" +
                                   arquivoEvento + ") e não pôde ser obtido na consulta da situação da nota" +
                                   (motivo.empty() ? std::string(".") : ": " + motivo) +
                                   "\nA nota foi registrada como manifestada no servidor do Trelvano sem o arquivo "
                                   "do evento, com a data e a hora desta gravação."));
}

bool TEnvioManifesto::BuscaEventoRegistrado(const TDefinicaoOperacao& op, const std::string& chave,
                                            const std::string& arquivoEvento, std::string& motivo) {
  auto& nfe = componentes_.NFe;
  const std::string cnpj = download::DigitosCNPJ(Dados().EmpresaAtivaCNPJ);
  try {
    auto& consulta = nfe.WebServices().Consulta();
    consulta.Clear();
    consulta.SetNFeChave(chave);
    consulta.Executar();
    auto& eventos = consulta.procEventoNFe();
    for (int i = 0; i < eventos.Count(); ++i) {
      const auto& ev = eventos.Items(i).RetEventoNFe;
      if (ev.InfEvento.chNFe != chave || ev.InfEvento.TipoEvento() != op.CodigoEvento || ev.InfEvento.CNPJ != cnpj ||
          ev.XML.empty())
        continue;
      bool registrado = false;
      for (int j = 0; j < ev.retEvento.Count(); ++j) {
        const int cStat = ev.retEvento.Items(j).RetInfEvento.cStat;
        registrado = registrado || cStat == 135 || cStat == 136;
      }
      if (!registrado) continue;
      // Written where the component saves the events it sends, so that the
      // saved-file step (and a later "Atualizar Evento por Arquivo Gerado")
      // read it as one of its own.
      const std::filesystem::path arquivo(arquivoEvento);
      nfe.Gravar(arquivo.filename().string(), ev.XML, arquivo.parent_path().string());
      return true;
    }
    motivo = "a consulta (" + std::to_string(consulta.cStat()) + " - " + consulta.XMotivo() +
             ") não traz o evento registrado";
  } catch (const std::exception& e) {
    motivo = dfe::TextoDaFalhaParaUsuario(e, nfe.Configuracoes().WebServices().TimeOut());
  }
  return false;
}

void TEnvioManifesto::ArquivoSalvo(const TDefinicaoOperacao& op, TMemTable& lista, const std::string& xMotivo,
                                   const std::string& arquivoEvento) {
  // The error row of a rejection or duplicate carries the service's reason.
  std::error_code ec;
  if (!std::filesystem::exists(arquivoEvento, ec)) {
    Falha(lista, xMotivo);
    return;
  }
  TEventoArquivo lido;
  if (!LeArquivoEventoNFe(componentes_.NFeLeituraEventos, arquivoEvento, op.CodigoEvento,
                          lista.FieldByName("NFE_CHAVE").AsString(), lido)) {
    Falha(lista, Linhas(xMotivo, "O arquivo do evento " + arquivoEvento + " não pôde ser lido."));
    return;
  }
  const int idNota = lista.FieldByName("NFE_ID").AsInteger();
  const auto gravado = GravaEventoDoArquivo(idNota, op.TipoEvento, lido.dhRegEvento, lido.xJust, Agora());
  if (!Gravado(gravado, op, idNota)) {
    Falha(lista, Linhas(xMotivo, "O evento já registrado na SEFAZ não foi gravado no servidor do Trelvano: " +
                                     gravado.Erro));
    return;
  }
  // The file is the note's own registered event: whoever sent it, the
  // note has the row of who manifested it.
  RegistraManifesto(op, idNota);
  Situacao(lista, kConcluido);
}

}  // namespace gerenciar
