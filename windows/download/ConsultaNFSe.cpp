#include "windows/download/ConsultaNFSe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "nfse/nacional/ProvedorPadraoNacional.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"
#include "windows/download/AcessoCentral.h"
#include "windows/download/PastasXML.h"

namespace download {

namespace fs = std::filesystem;
using platform::TDateTime;
using platform::TFieldType;
using platform::TMemTable;
using namespace central;

namespace {

// How many times in a row the national consult asks again for a batch whose
// recording keeps failing before it gives up until the next run.
constexpr int kMaxFalhasLoteNacional = 3;

// The first `n` characters of a UTF-8 text (a character is never cut).
std::string PrimeirosCaracteres(const std::string& texto, size_t n) {
  size_t i = 0;
  for (size_t contados = 0; i < texto.size() && contados < n; ++contados) {
    ++i;
    while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
  }
  return texto.substr(0, i);
}

// The bytes of a file; raises with the file's name when it cannot be read.
std::string LeArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw EErroCentral("não foi possível ler o arquivo " + p.string() + ".");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Removes those of `arquivos` whose content is `xml`, the document the
// company's queued row of the national document holds (a write that queued
// it had its answers lost, and the run that sent it stopped before it
// removed them).
void RemoveJaNaFila(const std::string& xml, const std::vector<fs::path>& arquivos) {
  if (xml.empty()) return;
  for (const auto& p : arquivos) {
    std::error_code ec;
    try {
      if (fs::is_regular_file(p, ec) && LeArquivo(p) == xml) fs::remove(p, ec);
    } catch (const EErroCentral&) {
      // A file that cannot be read is left as it is.
    }
  }
}

// A new id of a sequence; raises when the server gives none.
int NovoID(TRestEntityTrelvano& rest, const char* sequencia) {
  const int id = rest.getID(sequencia);
  if (id < 1) throw EErroCentral(std::string("não foi possível obter um novo id de ") + sequencia + ".");
  return id;
}

const Campos kServicos = {
    {"SERV_ID", TFieldType::ftInteger},
    {"SERV_FK_EMPRESA", TFieldType::ftInteger},
    {"SERV_TIPO", TFieldType::ftString},
    {"SERV_NUMERO", TFieldType::ftLargeint},
    {"SERV_CODIGO_VERIFICACAO", TFieldType::ftString},
    {"SERV_DATA_DOCUMENTO", TFieldType::ftDateTime},
    {"SERV_PROTOCOLO", TFieldType::ftString},
    {"SERV_VALOR", TFieldType::ftFloat},
    {"SERV_NOME_DEST_EMIT", TFieldType::ftString},
    {"SERV_CNPJ_DEST_EMIT", TFieldType::ftString},
    {"SERV_DESCRICAO", TFieldType::ftString},
    {"SERV_COD_MUNICIPIO", TFieldType::ftString},
    {"SERV_COD_TRIBUTACAO_MUNICIPIO", TFieldType::ftString},
    {"SERV_OUTRAS_INFORMACOES", TFieldType::ftString},
    {"SERV_SITUACAO", TFieldType::ftString},
    {"SERV_INTEGRADO", TFieldType::ftString},
    {"SERV_XML", TFieldType::ftBlob},
};

const Campos kTomados = {
    {"NFSTM_ID", TFieldType::ftInteger},
    {"NFSTM_FK_EMPRESA", TFieldType::ftInteger},
    {"NFSTM_NUMERO", TFieldType::ftString},
    {"NFSTM_SERIE", TFieldType::ftString},
    {"NFSTM_DATA_EMISSAO", TFieldType::ftDateTime},
    {"NFSTM_SITUACAO", TFieldType::ftString},
    {"NFSTM_DATA_CADASTRO", TFieldType::ftDateTime},
    {"NFSTM_VALOR", TFieldType::ftFloat},
    {"NFSTM_CNPJ_EMIT", TFieldType::ftString},
    {"NFSTM_RAZAO_EMIT", TFieldType::ftString},
    {"NFSTM_INTEGRADO", TFieldType::ftString},
    {"NFSTM_COD_UF", TFieldType::ftString},
    {"NFSTM_COD_MUNICIPIO", TFieldType::ftString},
    {"NFSTM__MUNICIPIO", TFieldType::ftString},
    {"NFSTM_COD_VERIFICACAO", TFieldType::ftString},
    {"NFSTM_OUTRAS_INFO", TFieldType::ftString},
    {"NFSTM__INFO_COMPL", TFieldType::ftString},
};

const Campos kTomadosXml = {
    {"NFSTMDS_XML_ID", TFieldType::ftInteger},
    {"NFSTMDS_XML_FK_NFS", TFieldType::ftInteger},
    {"NFSTMDS_XML_ARQUIVO", TFieldType::ftBlob},
    {"NFSTMDS_XML_INTEGRADO", TFieldType::ftString},
};

const Campos kProcessamentoNFSe = {
    {"NFSEPROC_ID", TFieldType::ftInteger},
    {"NFSEPROC_FK_EMPRESA", TFieldType::ftInteger},
    {"NFSEPROC_CHAVE", TFieldType::ftString},
    {"NFSEPROC_NUMERO", TFieldType::ftString},
    {"NFSEPROC_COD_VERIFICACAO", TFieldType::ftString},
    {"NFSEPROC_DATA", TFieldType::ftDateTime},
    {"NFSEPROC_SITUACAO", TFieldType::ftString},
    {"NFSEPROC_NSU", TFieldType::ftFloat},
    {"NFSEPROC_DSC_SITUACAO", TFieldType::ftString},
    {"NFSEPROC_XML", TFieldType::ftBlob},
    {"NFSEPROC_PROCESSADO", TFieldType::ftString},
};

void Texto(TMemTable& t, const char* campo, const std::string& v) {
  if (!v.empty()) t.FieldByName(campo).SetAsString(v);
}

}  // namespace

bool PrestadosPorNumero(const std::string& xProvedor, nfse::TnfseProvedor provedor) {
  // Campinas is asked by period like the others: asked as note "1" plus the
  // period it would return that one note at most.
  const std::string nome = platform::UpperCase(xProvedor);
  return nome == "ISSDF" || nome == "FINTELISS" || provedor == nfse::TnfseProvedor::proGiss;
}

const std::vector<TMunicipioTomados>& MunicipiosTomados() {
  static const std::vector<TMunicipioTomados> kMunicipios{
      {3523404, "itatiba", true, "ITATIBA", false},
      {3550308, "são paulo", true, "SP", true},
      {3530607, "MOGI DAS CRUZES", true, "MOGI DAS CRUZES", false},
      {3501608, "americana", false, "AMERICANA", false},
      {3552205, "SOROCABA", false, "SOROCABA", false},
      {3205200, "VILA VELHA - ES", false, "VILA_VELHA", false},
      {3505708, "BARUERI - SP", false, "BARUERI", false},
      {3530805, "MOGI MIRIM - SP", false, "MOGI MIRIM", false},
      {3522505, "ITAPEVI - SP", false, "ITAPEVI", false},
      {3549904, "SÃO JOSÉ DOS CAMPOS - SP", false, "SÃO JOSÉ DOS CAMPOS", false},
      {3170107, "UBERABA - MG", false, "UBERABA", false},
      {3170206, "UBERLANDIA - MG", false, "UBERLANDIA", false},
      {3144805, "NOVA LIMA - MG", false, "NOVA LIMA", false},
      {4304606, "CANOAS - RS", false, "CANOAS", false},
      {3551702, "SERTAOZINHO - SP", false, "SERTAOZINHO", false},
      {3556503, "VAZEA PAULISTA - SP", false, "VAZEA PAULISTA", false},
      {2914802, "ITABUNA - BA", false, "ITABUNA", false},
      {3509502, "CAMPINAS - SP", false, "CAMPINAS", false},
      {3504008, "ASSIS - SP", false, "ASSIS", false},
      {3530300, "MIRASSOL - SP", false, "MIRASSOL", true},
  };
  return kMunicipios;
}

void PedePaginaPrestados(nfse::TVORuNFSe& comp, TDateTime inicio, TDateTime fim, int pagina) {
  const auto& g = comp.Configuracoes().Geral();
  if (PrestadosPorNumero(g.xProvedor(), g.Provedor))
    comp.ConsultarNFSeServicoPrestadoPorNumero("1", pagina, inicio, fim, nfse::TtpPeriodo::tpEmissao);
  else
    comp.ConsultarNFSePorPeriodo(inicio, fim, pagina, {}, nfse::TtpPeriodo::tpEmissao);
}

void PedePaginaTomados(nfse::TVORuNFSe& comp, bool porTomador, const std::string& cnpj, TDateTime inicio,
                       TDateTime fim, int pagina) {
  if (porTomador)
    comp.ConsultarNFSeServicoTomadoPorTomador(cnpj, {}, pagina, inicio, fim, nfse::TtpPeriodo::tpEmissao);
  else
    comp.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim, pagina, nfse::TtpPeriodo::tpEmissao);
}

TConsultaNFSe::TConsultaNFSe(TContextoConsulta& ctx, TConfiguradorComponentes& configurador)
    : ctx_(ctx), configurador_(configurador) {}

// ---- Issued services ----------------------------------------------------------------------

void TConsultaNFSe::ConsultaNFSePrestados() {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSeConsultaNew;
  const TDateTime fim = platform::DateOf(ctx_.Agora());
  const TDateTime inicio = platform::IncMonth(platform::StartOfTheMonth(fim), -1);
  try {
    ctx_.AdicionaLog("periodo de consulta nfs-e: de " + platform::FormatDateTime("dd/mm/yyyy", inicio) + " até " +
                     platform::FormatDateTime("d/mm/yyyy", fim));
    comp.NotasFiscais().Clear();
    ctx_.AdicionaLog("aguarde... consultando notas...");
  } catch (const std::exception& e) {
    ctx_.AdicionaLog("erro. ocorreu um erro ao consultar notas fiscais prestadas.");
    ctx_.AdicionaLog(e.what());
  }
  const std::string cnpjEmpresa = ctx_.CNPJ();
  // Every page the service announces, each recorded before the next is
  // asked; a page left unread is asked again by the next run.
  TConsultaPaginada paginas(ctx_, "Prestados " + std::to_string(comp.Configuracoes().Geral().CodigoMunicipio()),
                            TContextoConsulta::Etapa(TTipoConsulta::NFSePrestados),
                            [&](TDateTime de, TDateTime ate, int pagina) {
                              return PaginaPrestados(cnpjEmpresa, de, ate, pagina);
                            });
  paginas.Consulta(inicio, fim);
}

TPaginaLida TConsultaNFSe::PaginaPrestados(const std::string& cnpjEmpresa, TDateTime inicio, TDateTime fim,
                                           int pagina) {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSeConsultaNew;
  TPaginaLida lida;
  try {
    // The list holds the notes of this page alone.
    comp.NotasFiscais().Clear();
    PedePaginaPrestados(comp, inicio, fim, pagina);
    // What the service refused (or the consult could not send) is told,
    // not taken for an empty period: a consult that failed says no "no
    // notes".
    const auto& resposta = comp.WebService().ConsultaNFSe;
    const auto& erros = resposta.Erros;
    LogErros(erros);
    const int notas = comp.NotasFiscais().Count();
    lida.Lida = PaginaRespondida(resposta, notas);
    if (!lida.Lida) lida.Erro = FalhaDeEnvio(resposta);
    lida.Proxima = resposta.ProximaPagina;
    if (notas == 0) {
      if (erros.Count() == 0 && pagina == 1) ctx_.AdicionaLog("Não há notas de serviços prestadas!");
      return lida;
    }
    for (int i = 0; i < notas; ++i) {
      nfse::TNotaFiscal& nota = comp.NotasFiscais().Items(i);
      const nfse::TNFSe& n = nota.NFSe();
      lida.Notas.push_back(IdentificacaoDaNota(nota));
      ctx_.AdicionaLog("NOTA FISCAL SERVIÇO PRESTADO: " + n.Numero);
      if (ctx_.InterrompeConsulta()) {
        ctx_.LogaInterrupcao();
        lida.Gravada = false;
        return lida;
      }
      if (n.Numero.empty() || DigitosCNPJ(n.Prestador.IdentificacaoPrestador.CpfCnpj) != cnpjEmpresa) continue;
      try {
        GravaNotaPrestada(comp, nota);
      } catch (const std::exception& e) {
        ctx_.AdicionaLog(std::string("erro ao gravar serviço. ") + e.what());
        lida.Gravada = false;
      }
    }
  } catch (const std::exception& e) {
    ctx_.AdicionaLog("erro. ocorreu um erro ao consultar notas fiscais prestadas.");
    ctx_.AdicionaLog(e.what());
    lida.Lida = false;
    lida.Erro = e.what();
  }
  return lida;
}

void TConsultaNFSe::GravaNotaPrestada(nfse::TVORuNFSe& comp, nfse::TNotaFiscal& nota) {
  const nfse::TNFSe& n = nota.NFSe();
  const std::string texto = platform::Trim(n.Numero);
  const bool soDigitos = !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto numero = soDigitos ? platform::TryStrToInt64(texto) : std::nullopt;
  if (!numero) throw EErroCentral("o número \"" + n.Numero + "\" da nota não é um número inteiro.");
  const fs::path arquivo = fs::path(comp.Configuracoes().Arquivos().PathNFSe) /
                          (platform::ExigeNomeSeguro(n.Numero + n.SeriePrestacao, "número e série da nfs-e") + "-NFSe.xml");
  // A file already there is kept as it is; one that holds no document (left
  // empty by a power cut, cut short) is written again.
  std::optional<std::string> gravado = DocumentoGravado(arquivo);
  if (!gravado) {
    ctx_.AdicionaLog("salvando arquivo xml nfs-e. " + n.Numero);
    // The note's XML as the service gave it (its declared encoding is kept
    // true), then a line break.
    gravado = nota.XmlNfse() + "\r\n";
    if (!platform::GravarArquivoPrivado(arquivo, *gravado))
      throw EErroCentral("não foi possível gravar o arquivo " + arquivo.string() + ".");
  }
  const std::string bytes = std::move(*gravado);

  TMemTable t;
  Declara(t, kServicos);
  TRestEntityTrelvano rest("SERVICOS", "SERV_ID", false);
  Le(t,
     "SELECT S.* FROM dbo.SERVICOS S WHERE S.SERV_FK_EMPRESA = " + ctx_.Dados.EmpresaAtivaID +
         " AND S.SERV_NUMERO = " + std::to_string(*numero),
     "SERVICOS", "SERV_ID");
  const long long id = PrimeiroInteiro(t, "SERV_ID");
  if (id != 0) {
    if (PrimeiroTexto(t, "SERV_SITUACAO") != "A" || n.SituacaoNfse != nfse::TStatusNFSe::snCancelado) return;
    ctx_.AdicionaLog("atualizando situação nfs-e. cancelada. " + n.Numero);
    t.First();
    t.Edit();
    t.FieldByName("SERV_SITUACAO").SetAsString("C");
    t.FieldByName("SERV_INTEGRADO").SetAsString("N");
    t.FieldByName("SERV_XML").SetAsBytes(bytes);
    t.Post();
    ctx_.AdicionaLog("gravando nota fiscal serviço. " + n.Numero);
    ExigeSucesso(rest.post(t, std::to_string(id)));
    return;
  }
  ctx_.AdicionaLog("incluindo dados da nfs-e. " + n.Numero);
  Declara(t, kServicos);
  t.Append();
  t.FieldByName("SERV_ID").SetAsInteger(NovoID(rest, "GERA_ID_SERVICOS"));
  t.FieldByName("SERV_FK_EMPRESA").SetAsString(ctx_.Dados.EmpresaAtivaID);
  t.FieldByName("SERV_TIPO").SetAsString("P");
  t.FieldByName("SERV_NUMERO").SetAsLargeInt(*numero);
  Texto(t, "SERV_CODIGO_VERIFICACAO", n.CodigoVerificacao);
  if (n.DataEmissao != 0) t.FieldByName("SERV_DATA_DOCUMENTO").SetAsDateTime(n.DataEmissao);
  Texto(t, "SERV_PROTOCOLO", n.ChaveAcesso);
  t.FieldByName("SERV_VALOR").SetAsFloat(n.Servico.Valores.ValorLiquidoNfse);
  Texto(t, "SERV_NOME_DEST_EMIT", n.Tomador.RazaoSocial);
  Texto(t, "SERV_CNPJ_DEST_EMIT", n.Tomador.IdentificacaoTomador.CpfCnpj);
  Texto(t, "SERV_DESCRICAO", PrimeirosCaracteres(n.Servico.Discriminacao, 60));
  Texto(t, "SERV_COD_MUNICIPIO", n.Servico.CodigoMunicipio);
  Texto(t, "SERV_COD_TRIBUTACAO_MUNICIPIO", n.Servico.CodigoTributacaoMunicipio);
  Texto(t, "SERV_OUTRAS_INFORMACOES", n.OutrasInformacoes);
  t.FieldByName("SERV_SITUACAO").SetAsString(n.SituacaoNfse == nfse::TStatusNFSe::snNormal ? "A" : "C");
  t.FieldByName("SERV_INTEGRADO").SetAsString("N");
  t.FieldByName("SERV_XML").SetAsBytes(bytes);
  t.Post();
  ctx_.AdicionaLog("gravando nota fiscal serviço. " + n.Numero);
  ExigeSucesso(rest.put(t));
}

// ---- Taken services -----------------------------------------------------------------------

void TConsultaNFSe::ConsultaNFSeTomados(bool Tomados) {
  const TDateTime fim = platform::DateOf(ctx_.Agora());
  const TDateTime inicio = fim - 30;
  base_ = ctx_.PastaEmpresa() / "NFSe" / "Tomados";
  // A set-up that fails puts a new component in place: it is taken after.
  configurador_.ConfiguraComponenteNFSeTomados(ctx_.Componentes.NFSTomados);
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSTomados;
  const std::string cnpj = ctx_.CNPJ();
  auto& g = comp.Configuracoes().Geral();
  g.LayoutNFSe = nfse::TLayoutNFSe::lnfsProvedor;
  Limpa(comp, cnpj);

  if (!Tomados) {
    for (const auto& m : MunicipiosTomados()) {
      if (ctx_.InterrompeConsulta()) {
        ctx_.LogaInterrupcao();
        break;
      }
      PassoMunicipal(m, inicio, fim, cnpj);
    }
  } else {
    ConsultaNacional();
  }
  ctx_.AdicionaLog("");
  ctx_.AdicionaLog("fim consulta nfs-e tomados ************");
  ctx_.AdicionaLog("");
}

void TConsultaNFSe::Limpa(nfse::TVORuNFSe& comp, const std::string& cnpj) {
  comp.NotasFiscais().Clear();
  comp.WebService().ConsultaNFSe.Clear();
  comp.WebService().ConsultarDFe.Clear();
  comp.Configuracoes().Geral().Emitente.CNPJ = cnpj;
}

void TConsultaNFSe::Alerta(const std::string& mensagem) {
  ctx_.AdicionaLog("******************");
  ctx_.AdicionaLog("alerta: " + mensagem);
  ctx_.AdicionaLog("");
}

void TConsultaNFSe::PassoMunicipal(const TMunicipioTomados& m, TDateTime inicio, TDateTime fim,
                                   const std::string& cnpj) {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSTomados;
  Limpa(comp, cnpj);
  comp.Configuracoes().WebServices().SetUF("SP");
  ctx_.AdicionaLog(std::string("consultando serviços tomados [ ") + m.Log + " ]");
  if (m.LinhaVazia) ctx_.AdicionaLog("");
  try {
    // Selecting the municipality selects its provider; a municipality the
    // table does not serve is told and the next one is asked.
    comp.Configuracoes().Geral().SetCodigoMunicipio(m.CodigoIBGE);
    const fs::path pasta = base_ / "XML" / fs::u8path(m.Pasta);
    if (!platform::CriarPastasPrivadas(pasta)) throw std::runtime_error("não foi possível criar a pasta " + pasta.string());
    comp.Configuracoes().Arquivos().PathNFSe = pasta.string();
  } catch (const std::exception& e) {
    Alerta(e.what());
    return;
  }
  // Every page the service announces, each recorded before the next is
  // asked; a page left unread is asked again by the next run.
  TConsultaPaginada paginas(ctx_, "Tomados " + std::to_string(m.CodigoIBGE),
                            TContextoConsulta::Etapa(TTipoConsulta::NFSeTomados) + " [ " + m.Log + " ]",
                            [&](TDateTime de, TDateTime ate, int pagina) {
                              return PaginaTomados(m, cnpj, de, ate, pagina);
                            });
  paginas.Consulta(inicio, fim);
}

TPaginaLida TConsultaNFSe::PaginaTomados(const TMunicipioTomados& m, const std::string& cnpj, TDateTime inicio,
                                         TDateTime fim, int pagina) {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSTomados;
  // The list holds the notes of this page alone.
  Limpa(comp, cnpj);
  TPaginaLida lida;
  bool levantou = false;
  try {
    PedePaginaTomados(comp, m.PorTomador, cnpj, inicio, fim, pagina);
  } catch (const std::exception& e) {
    Alerta(e.what());
    levantou = true;
    lida.Erro = e.what();
  }
  const auto& resposta = comp.WebService().ConsultaNFSe;
  if (resposta.Sucesso) {
    ctx_.AdicionaLog("CONSULTA REALIZADA COM SUCESSO.");
    ctx_.AdicionaLog("");
  }
  LogErros(resposta.Erros);
  const int notas = comp.NotasFiscais().Count();
  lida.Lida = !levantou && PaginaRespondida(resposta, notas);
  if (!lida.Lida && lida.Erro.empty()) lida.Erro = FalhaDeEnvio(resposta);
  lida.Proxima = resposta.ProximaPagina;
  for (int i = 0; i < notas; ++i) {
    nfse::TNotaFiscal& nota = comp.NotasFiscais().Items(i);
    lida.Notas.push_back(IdentificacaoDaNota(nota));
    if (ctx_.InterrompeConsulta()) {
      lida.Gravada = false;
      break;
    }
    try {
      GravaNotaTomada(nota);
    } catch (const std::exception& e) {
      ctx_.AdicionaLog(std::string("erro ao gravar nfs-e tomada. ") + e.what());
      lida.Gravada = false;
    }
  }
  return lida;
}

void TConsultaNFSe::LogErros(const nfse::TNFSeEventoCollection& erros) {
  if (erros.Count() == 0) return;
  ctx_.AdicionaLog("");
  ctx_.AdicionaLog("ERRO(s):");
  ctx_.AdicionaLog("");
  for (int i = 0; i < erros.Count(); ++i) {
    const auto& e = erros.Items(i);
    ctx_.AdicionaLog("Código  : " + e.Codigo);
    ctx_.AdicionaLog("Mensagem  : " + e.Descricao);
    ctx_.AdicionaLog("Correção  : " + e.Correcao);
    ctx_.AdicionaLog("------------");
  }
}

std::string TConsultaNFSe::NomeMunicipioIBGE(const std::string& Codigo) {
  if (Codigo.empty()) return {};
  try {
    TMemTable t;
    Le(t, "SELECT * FROM MUNICIPIOS_IBGE WHERE MI_CODIGO = " + platform::QuotedStr(Codigo));
    return PrimeiroInteiro(t, "MI_ID") >= 1 ? PrimeiroTexto(t, "MI_NOME") : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

TConsultaNFSe::TNotaTomada TConsultaNFSe::ExisteNFSeTomada(const std::string& CNPJ, const std::string& Numero,
                                                         const std::string& Serie) {
  // The note and its XML row (none: NFSTMDS_XML_ID null) in one request.
  TMemTable t;
  Le(t, "SELECT T.NFSTM_ID, T.NFSTM_SITUACAO, X.NFSTMDS_XML_ID FROM NFS_TOMADOS T LEFT JOIN NFS_TOMADOS_XML X ON "
        "X.NFSTMDS_XML_FK_NFS = T.NFSTM_ID WHERE T.NFSTM_FK_EMPRESA = " + ctx_.Dados.EmpresaAtivaID +
            " AND T.NFSTM_NUMERO = " + platform::QuotedStr(platform::Trim(Numero)) +
            " AND T.NFSTM_CNPJ_EMIT = " + platform::QuotedStr(DigitosCNPJ(CNPJ)) +
            " AND T.NFSTM_SERIE = " + platform::QuotedStr(Serie));
  TNotaTomada r;
  r.NFSTM_ID = PrimeiroInteiro(t, "NFSTM_ID");
  if (r.NFSTM_ID <= 0) return r;
  r.NFSTM_SITUACAO = PrimeiroTexto(t, "NFSTM_SITUACAO");
  r.ComXml = PrimeiroInteiro(t, "NFSTMDS_XML_ID") > 0;
  return r;
}

void TConsultaNFSe::GravaXmlTomada(long long NFSTM_ID, const std::string& xml) {
  TRestEntityTrelvano restXml("NFS_TOMADOS_XML", "NFSTMDS_XML_ID", false);
  TMemTable x;
  Declara(x, kTomadosXml);
  x.Append();
  x.FieldByName("NFSTMDS_XML_ID").SetAsInteger(NovoID(restXml, "GERA_ID_NFS_TOMADOS_XML"));
  x.FieldByName("NFSTMDS_XML_FK_NFS").SetAsInteger(static_cast<int>(NFSTM_ID));
  x.FieldByName("NFSTMDS_XML_ARQUIVO").SetAsBytes(xml);
  x.FieldByName("NFSTMDS_XML_INTEGRADO").SetAsString("0");
  x.Post();
  ExigeSucesso(restXml.put(x));
}

std::string TConsultaNFSe::XmlDaNotaTomada(const nfse::TNotaFiscal& nota) {
  // The component names each note's file in the pass's folder; a name that
  // leads anywhere else is never read.
  const fs::path arquivo = fs::u8path(nota.NomeArq);
  if (!DentroDaPasta(arquivo, fs::u8path(ctx_.Componentes.NFSTomados->Configuracoes().Arquivos().PathNFSe)))
    throw platform::ENomeInseguro("o arquivo da nfs-e " + platform::ValorNaMensagem(nota.NFSe().Numero) +
                                  " fica fora da pasta da consulta: " + platform::ValorNaMensagem(nota.NomeArq));
  std::optional<std::string> xml = DocumentoGravado(arquivo);
  if (!xml) throw EErroCentral("o arquivo " + arquivo.string() + " não contém o xml da nfs-e.");
  return std::move(*xml);
}

void TConsultaNFSe::GravaNotaTomada(nfse::TNotaFiscal& nota) {
  const nfse::TNFSe& n = nota.NFSe();
  ctx_.AdicionaLog("");
  ctx_.AdicionaLog("NFS-e Numero....: " + n.Numero);
  ctx_.AdicionaLog("Prestador.......: " + n.Prestador.RazaoSocial);
  ctx_.AdicionaLog("");
  const std::string serie = n.SeriePrestacao.empty() ? "0" : n.SeriePrestacao;
  // Stored as it is looked up (digits only), so that a provider that masks
  // the CNPJ finds its note again on the next run.
  const std::string cnpjEmit = DigitosCNPJ(n.Prestador.IdentificacaoPrestador.CpfCnpj);
  const bool cancelada = n.SituacaoNfse == nfse::TStatusNFSe::snCancelado;
  const TNotaTomada existente = ExisteNFSeTomada(cnpjEmit, n.Numero, serie);
  if (existente.NFSTM_ID > 0 && !existente.ComXml && !nota.NomeArq.empty()) {
    // Recorded by an earlier run whose XML insert failed and whose removal of
    // the note failed too: the XML is stored now.
    ctx_.AdicionaLog("nfs-e " + n.Numero + " registrada sem xml anteriormente. gravando xml nota... ");
    GravaXmlTomada(existente.NFSTM_ID, XmlDaNotaTomada(nota));
    ctx_.AdicionaLog("finalizando... ");
    ctx_.AdicionaLog("");
  }
  if (existente.NFSTM_ID > 0) {
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("NFS-e " + n.Numero + " - JÁ PROCESSADO ANTERIORMENTE.");
    ctx_.AdicionaLog("");
    if (!cancelada) return;
    ctx_.AdicionaLog("A Nota encontra-se Cancelada.");
    if (existente.NFSTM_SITUACAO != "R") return;
    ctx_.AdicionaLog("");
    ctx_.AdicionaLog("alterando situação da nfs-e para cancelada.");
    TMemTable t;
    Declara(t, kTomados);
    const std::string id = std::to_string(existente.NFSTM_ID);
    Le(t, "SELECT * FROM dbo.NFS_TOMADOS WHERE NFSTM_ID = " + id, "NFS_TOMADOS", "NFSTM_ID");
    if (PrimeiroInteiro(t, "NFSTM_ID") <= 0) return;
    t.First();
    t.Edit();
    t.FieldByName("NFSTM_SITUACAO").SetAsString("C");
    t.FieldByName("NFSTM_INTEGRADO").SetAsString("N");
    t.Post();
    ctx_.AdicionaLog("gravando informação...");
    TRestEntityTrelvano rest("NFS_TOMADOS", "NFSTM_ID", false);
    ExigeSucesso(rest.post(t, id));
    return;
  }
  if (nota.NomeArq.empty() || cancelada) return;

  ctx_.AdicionaLog("gravando informação da nota fiscal... ");
  // The file is read first: a note whose XML cannot be read is not recorded
  // at all, so that a later run records it whole.
  const std::string xml = XmlDaNotaTomada(nota);
  TRestEntityTrelvano rest("NFS_TOMADOS", "NFSTM_ID", false);
  TMemTable t;
  Declara(t, kTomados);
  const int id = NovoID(rest, "GERA_ID_NFS_TOMADOS");
  t.Append();
  t.FieldByName("NFSTM_ID").SetAsInteger(id);
  t.FieldByName("NFSTM_FK_EMPRESA").SetAsString(ctx_.Dados.EmpresaAtivaID);
  Texto(t, "NFSTM_NUMERO", n.Numero);
  t.FieldByName("NFSTM_SERIE").SetAsString(serie);
  if (n.DataEmissao != 0) t.FieldByName("NFSTM_DATA_EMISSAO").SetAsDateTime(n.DataEmissao);
  t.FieldByName("NFSTM_SITUACAO").SetAsString("R");
  t.FieldByName("NFSTM_DATA_CADASTRO").SetAsDateTime(ctx_.Agora());
  t.FieldByName("NFSTM_VALOR").SetAsFloat(n.Servico.Valores.ValorServicos);
  Texto(t, "NFSTM_CNPJ_EMIT", cnpjEmit);
  Texto(t, "NFSTM_RAZAO_EMIT", n.Prestador.RazaoSocial);
  t.FieldByName("NFSTM_INTEGRADO").SetAsString("N");
  std::string uf, municipio;
  if (!n.OrgaoGerador.CodigoMunicipio.empty()) {
    uf = n.OrgaoGerador.Uf;
    municipio = n.OrgaoGerador.CodigoMunicipio;
  } else if (!n.Prestador.Endereco.CodigoMunicipio.empty()) {
    uf = n.Prestador.Endereco.UF;
    municipio = n.Prestador.Endereco.CodigoMunicipio;
  }
  if (!municipio.empty()) {
    Texto(t, "NFSTM_COD_UF", uf);
    Texto(t, "NFSTM_COD_MUNICIPIO", municipio);
    Texto(t, "NFSTM__MUNICIPIO", NomeMunicipioIBGE(municipio));
  }
  Texto(t, "NFSTM_COD_VERIFICACAO", n.CodigoVerificacao);
  Texto(t, "NFSTM_OUTRAS_INFO", n.OutrasInformacoes);
  Texto(t, "NFSTM__INFO_COMPL", n.InformacoesComplementares);
  t.Post();
  ExigeSucesso(rest.put(t));

  ctx_.AdicionaLog("gravando xml nota... ");
  ctx_.AdicionaLog("");
  try {
    GravaXmlTomada(id, xml);
  } catch (const std::exception&) {
    // Without its XML the note row would keep the next runs from recording
    // it whole: it goes, and the next run records both. Should the removal
    // fail too, the next run finds the note without XML and stores the XML.
    try {
      TMemTable vazio;
      ExigeSucesso(rest.Delete(vazio, std::to_string(id)));
    } catch (const std::exception& e) {
      ctx_.AdicionaLog("erro. não foi possível remover a nfs-e " + n.Numero +
                       " sem xml; a próxima consulta grava o xml. " + e.what());
    }
    throw;
  }
  ctx_.AdicionaLog("finalizando... ");
  ctx_.AdicionaLog("");
}

// ---- National environment -----------------------------------------------------------------

namespace {

// One document of a national batch as the loop deals with it.
struct TDocumentoNacional {
  const nfse::TNFSeResumoCollectionItem* resumo = nullptr;  // null: its NSU is no number
  std::string nsu;                                          // the NSU as the reply wrote it
  std::string erro;                                         // why it could not be read; empty when read
  int64_t ordem = 0;
};

// The documents of a batch in NSU order, so that the "already queued" test
// and the stored NSU never pass over one the reply gave out of order. A
// document whose NSU is no number goes before the lowest NSU that the reply
// gave after it: it may be any of the ones before that, so nothing from there
// on is queued while it is held.
std::vector<TDocumentoNacional> OrdenaLote(
    const std::vector<nfse::TNFSeResumoCollectionItem>& resumos,
    const std::vector<nfse::TVORuNFSeProviderPadraoNacional::TDocumentoNaoLido>& naoLidos) {
  std::vector<TDocumentoNacional> lote;
  for (const auto& r : resumos) lote.push_back({&r, std::to_string(r.NSU), {}, r.NSU});
  int semNumeroAntes = 0;
  for (const auto& d : naoLidos) {
    if (d.Resumo >= 0) {
      if (d.Resumo < static_cast<int>(resumos.size())) lote[static_cast<size_t>(d.Resumo)].erro = d.Erro;
      continue;
    }
    // The summaries the reply gave after this document.
    const size_t seguinte = static_cast<size_t>(std::max(0, d.Posicao - semNumeroAntes++));
    int64_t ordem = std::numeric_limits<int64_t>::max();
    for (size_t i = seguinte; i < resumos.size(); ++i) ordem = std::min(ordem, resumos[i].NSU);
    lote.push_back({nullptr, d.NSU, d.Erro, ordem});
  }
  std::stable_sort(lote.begin(), lote.end(), [](const TDocumentoNacional& a, const TDocumentoNacional& b) {
    if (a.ordem != b.ordem) return a.ordem < b.ordem;
    return !a.resumo && b.resumo;
  });
  return lote;
}

}  // namespace

bool TConsultaNFSe::ExisteNSUServicoTomado(int64_t NSU, const std::string& Chave) {
  TMemTable t;
  Le(t, "SELECT CFGNSU_SERV_ID FROM dbo.CONFIGURACAO_NSU_TOMADOS WHERE CFGNSU_SERV_FK_EMP = " +
            ctx_.Dados.EmpresaAtivaID + " AND CFGNSU_SERV_NSU = " + std::to_string(NSU) +
            " AND CFGNSU_SERV_CHAVE = " + platform::QuotedStr(Chave));
  return PrimeiroInteiro(t, "CFGNSU_SERV_ID") > 0;
}

std::optional<std::string> TConsultaNFSe::NacionalNaFila(const std::string& Chave, int64_t NSU) {
  TMemTable t;
  Declara(t, {{"NFSEPROC_ID", TFieldType::ftInteger}, {"NFSEPROC_XML", TFieldType::ftBlob}});
  Le(t, "SELECT NFSEPROC_ID, NFSEPROC_XML FROM dbo.NFSE_PROCESSAMENTO WHERE NFSEPROC_FK_EMPRESA = " +
            ctx_.Dados.EmpresaAtivaID + " AND NFSEPROC_CHAVE = " + platform::QuotedStr(Chave) +
            " AND NFSEPROC_NSU = " + std::to_string(NSU));
  if (PrimeiroInteiro(t, "NFSEPROC_ID") < 1) return std::nullopt;
  return t.FieldByName("NFSEPROC_XML").AsBytes();
}

void TConsultaNFSe::GravaNSUServicoTomado(int64_t NSU, const std::string& Chave) {
  TRestEntityTrelvano rest("CONFIGURACAO_NSU_TOMADOS", "CFGNSU_SERV_ID", false);
  TMemTable t;
  Declara(t, {{"CFGNSU_SERV_ID", TFieldType::ftInteger},
              {"CFGNSU_SERV_FK_EMP", TFieldType::ftInteger},
              {"CFGNSU_SERV_NSU", TFieldType::ftFloat},
              {"CFGNSU_SERV_DATA", TFieldType::ftDateTime},
              {"CFGNSU_SERV_CHAVE", TFieldType::ftString}});
  t.Append();
  t.FieldByName("CFGNSU_SERV_ID").SetAsInteger(NovoID(rest, "GERA_ID_CONFIG_NSU_TOMADOS"));
  t.FieldByName("CFGNSU_SERV_FK_EMP").SetAsString(ctx_.Dados.EmpresaAtivaID);
  t.FieldByName("CFGNSU_SERV_NSU").SetAsFloat(static_cast<double>(NSU));
  t.FieldByName("CFGNSU_SERV_DATA").SetAsDateTime(ctx_.Agora());
  Texto(t, "CFGNSU_SERV_CHAVE", Chave);
  t.Post();
  ExigeSucesso(rest.put(t));
}

void TConsultaNFSe::AtualizaNSUServicoNacional(int64_t NSU) {
  try {
    ctx_.Repositorio.GravaUltimoNSU(TConsultaPorNSU::NFSeNacional, NSU);
  } catch (const std::exception&) {
    throw EErroCentral("Erro. Não foi possível gravar dados configuração do sistema.");
  }
}

bool TConsultaNFSe::ConfereRespostaNacional(const nfse::TNFSeWebserviceResponse& resposta) {
  if (resposta.RespostaServico == nfse::TRespostaServico::Respondida) return true;
  // In these cases every row is the consult's own.
  std::string texto;
  for (int i = 0; i < resposta.Erros.Count(); ++i)
    texto += (texto.empty() ? "" : "; ") + resposta.Erros.Items(i).Descricao;
  ctx_.AdicionaLog("");
  if (resposta.SemResposta()) {
    const EServicoDFe falha(texto, 0, 0, resposta.EnderecoServico);
    ctx_.AdicionaLog("não foi possível comunicação com a api da nfs-e nacional. " + TextoFalhaServico(falha));
    ctx_.RegistraFalhaEtapa(EtapaNacional(), CausaFalhaServico(falha, "API da NFS-e nacional"));
  } else {
    ctx_.AdicionaLog("consulta padrão nacional não realizada: " + texto);
    ctx_.RegistraFalhaEtapa(EtapaNacional(), "não realizada: " + texto);
  }
  ctx_.AdicionaLog("a consulta padrão nacional continua deste ponto na próxima consulta.");
  return false;
}

TConsultaNFSe::TResumoNacional TConsultaNFSe::GravaResumoNacional(const nfse::TNFSeResumoCollectionItem& r,
                                                                  TDateTime data, const std::string& erro,
                                                                  TRetencaoLeitura& retencao) {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSTomados;
  const fs::path pasta = fs::u8path(comp.Configuracoes().Arquivos().PathNFSe);
  ctx_.AdicionaLog("");
  ctx_.AdicionaLog("Chave NFS-e: " + r.ChaveDFe);
  ctx_.AdicionaLog("Data: " + platform::DateTimeToStr(data));
  ctx_.AdicionaLog("");

  std::string situacao = "R";
  std::string xml;
  // The files of the document are named by its key: only a key of the
  // national NFS-e's 50 digits goes into a path. A document that gives none
  // is named in the log and passed (read again, the reply gives the same
  // key): nothing of it is read, asked for by key or queued.
  const auto arquivo = [&](const char* sufixo) {
    return ArquivoDaChave(pasta, r.ChaveDFe, platform::kDigitosChaveNFSeNacional, sufixo,
                          "chave de acesso da nfs-e nacional");
  };
  fs::path nota;
  try {
    nota = arquivo("-nfse.xml");
  } catch (const platform::ENomeInseguro& e) {
    ctx_.AdicionaLog("erro. documento com nsu " + std::to_string(r.NSU) + " não gravado: " + e.what());
    return TResumoNacional::Seguinte;
  }
  // A run cut between the queue write and the store of its NSU (killed, the
  // store refused or its answer lost, the queue write's answer lost) asks
  // for the batch again: a document already queued is neither asked for by
  // its key nor queued again.
  const char* const eventos[] = {"105102001-procEveNFSe.xml", "101101001-procEveNFSe.xml"};
  if (const auto naFila = NacionalNaFila(r.ChaveDFe, r.NSU)) {
    ctx_.AdicionaLog("nfs-e já registrada no processamento. nsu " + std::to_string(r.NSU));
    if (!ExisteNSUServicoTomado(r.NSU, r.ChaveDFe)) GravaNSUServicoTomado(r.NSU, r.ChaveDFe);
    RemoveJaNaFila(*naFila, {arquivo(eventos[0]), arquivo(eventos[1]), nota});
    return TResumoNacional::Seguinte;
  }
  // A file that holds no document (left empty by a power cut, cut short) is
  // not there: the note is asked for by its key.
  std::vector<fs::path> lidos;
  for (const char* sufixo : eventos) {
    if (auto documento = DocumentoGravado(arquivo(sufixo))) {
      situacao = "C";
      xml = std::move(*documento);
      lidos.push_back(arquivo(sufixo));
      break;
    }
  }
  if (lidos.empty()) {
    if (auto documento = DocumentoGravado(nota)) {
      xml = std::move(*documento);
      lidos.push_back(nota);
    } else {
      ctx_.AdicionaLog("TENTATIVA DE BAIXAR XML PELA CHAVE...");
      try {
        comp.ConsultarDFe(r.ChaveDFe);
      } catch (const std::exception& e) {
        ctx_.AdicionaLog(e.what());
      }
      if (auto baixado = DocumentoGravado(nota)) {
        ctx_.AdicionaLog("DOWNLOAD EFETUADO COM SUCESSO!");
        xml = std::move(*baixado);
        lidos.push_back(nota);
      } else if (comp.WebService().ConsultarDFe.SemResposta()) {
        // The service said nothing of the document: it is neither queued
        // without its XML nor passed, and the next run asks again.
        ConfereRespostaNacional(comp.WebService().ConsultarDFe);
        return TResumoNacional::SemResposta;
      } else {
        ctx_.AdicionaLog("ERRO NÃO FOI POSSIVEL BAIXAR O XML.");
      }
    }
  }
  // A document the reply gave in a form that cannot be read, and that could
  // not be had by its key either, is not queued empty: the consult stops
  // before it until it has been held for the consults it is due.
  if (xml.empty() && !erro.empty())
    return retencao.Ilegivel(std::to_string(r.NSU), r.NSU, erro) ? TResumoNacional::Seguinte : TResumoNacional::Retido;

  // The NSU record is written once per document, however often its batch is
  // asked for again.
  if (!ExisteNSUServicoTomado(r.NSU, r.ChaveDFe)) GravaNSUServicoTomado(r.NSU, r.ChaveDFe);

  TRestEntityTrelvano rest("NFSE_PROCESSAMENTO", "NFSEPROC_ID", false);
  TMemTable t;
  Declara(t, kProcessamentoNFSe);
  t.Append();
  t.FieldByName("NFSEPROC_ID").SetAsInteger(NovoID(rest, "GERA_ID_NFSE_PROC"));
  t.FieldByName("NFSEPROC_FK_EMPRESA").SetAsString(ctx_.Dados.EmpresaAtivaID);
  Texto(t, "NFSEPROC_CHAVE", r.ChaveDFe);
  Texto(t, "NFSEPROC_NUMERO", r.NumeroNota);
  Texto(t, "NFSEPROC_COD_VERIFICACAO", r.CodigoVerificacao);
  if (data != 0) t.FieldByName("NFSEPROC_DATA").SetAsDateTime(platform::DateOf(data));
  t.FieldByName("NFSEPROC_SITUACAO").SetAsString(situacao);
  t.FieldByName("NFSEPROC_NSU").SetAsFloat(static_cast<double>(r.NSU));
  Texto(t, "NFSEPROC_DSC_SITUACAO", r.DescSituacao);
  if (!xml.empty()) t.FieldByName("NFSEPROC_XML").SetAsBytes(xml);
  t.FieldByName("NFSEPROC_PROCESSADO").SetAsString("N");
  t.Post();
  // The server keeps the document once however often it comes: a write
  // whose answer was lost is sent again.
  GravaUmaVez(rest, [&] { return rest.put(t); });
  // The files go only once their content is queued.
  for (const auto& p : lidos) {
    std::error_code ec;
    fs::remove(p, ec);
  }
  return TResumoNacional::Seguinte;
}

TRetencaoLeitura::TRegistroNSU TConsultaNFSe::RegistroNacional() {
  TRetencaoLeitura::TRegistroNSU r;
  r.Secao = "NFSeNacional";
  r.Consulta = kConsultaNacional;
  r.ErroLeitura = "ERRO AO OBTER NSU SERVIÇOS TOMADOS NACIONAL COM A CHAVE: ";
  r.ErroGravacao = "ERRO. NÃO FOI POSSIVEL GRAVAR NSU SERVIÇOS TOMADOS NACIONAL. ";
  r.Existe = [this](const std::string&, int64_t nsu, const std::string& chave) {
    return ExisteNSUServicoTomado(nsu, chave);
  };
  // The record has no return column: the error in place of the key tells it.
  r.Grava = [this](int64_t nsu, const std::string& chave, const std::string&) { GravaNSUServicoTomado(nsu, chave); };
  return r;
}

void TConsultaNFSe::ConsultaNacional() {
  nfse::TVORuNFSe& comp = *ctx_.Componentes.NFSTomados;
  auto& g = comp.Configuracoes().Geral();
  ctx_.AdicionaLog("");
  ctx_.AdicionaLog("configurando [ PADRÃO NACIONAL ]");
  g.LayoutNFSe = nfse::TLayoutNFSe::lnfsPadraoNacionalv1;
  g.SetCodigoMunicipio(-1);
  const fs::path pasta = base_ / "XML" / "NACIONAL";
  platform::CriarPastasPrivadas(pasta);
  comp.Configuracoes().Arquivos().PathNFSe = pasta.string();
  if (g.Provedor != nfse::TnfseProvedor::proPadraoNacional) return;

  if (!ctx_.Repositorio.CarregaConfiguracaoEmpresa(ctx_.ConfigEmpresa))
    throw EErroCentral("Antes de iniciar a consulta, é necessário informar algumas informações sobre a empresa.");
  ctx_.ConfigCarregada = true;
  // The stored NSU is that of the last document queued: the next request
  // asks from it again, and what it returns at or below it is already on
  // the server.
  int64_t armazenado = 0;
  {
    auto* f = ctx_.ConfigEmpresa.FindField("CONFIG_ULT_NSU_SERV_NACIONAL");
    if (f && !f->IsNull()) armazenado = static_cast<int64_t>(f->AsFloat());
    if (armazenado < 1) armazenado = 0;
  }
  int64_t nsu = armazenado;
  comp.NotasFiscais().Clear();
  comp.WebService().ConsultarDFe.Clear();
  TRetencaoLeitura retencao(ctx_, RegistroNacional());

  int falhas = 0;
  for (;;) {
    if (ctx_.InterrompeConsulta()) {
      ctx_.LogaInterrupcao();
      return;
    }
    try {
      comp.ConsultarDFe(nsu);
    } catch (const std::exception& e) {
      Alerta(e.what());
      ctx_.RegistraFalhaEtapa(EtapaNacional(), std::string("erro: ") + e.what());
      return;
    }
    // The by-key requests below reuse the response: the batch is kept apart.
    const auto& resposta = comp.WebService().ConsultarDFe;
    std::vector<nfse::TNFSeResumoCollectionItem> resumos;
    for (int i = 0; i < resposta.Resumos.Count(); ++i) resumos.push_back(resposta.Resumos.Items(i));
    // The documents of the batch that could not be read, as the national
    // provider tells them.
    std::vector<nfse::TVORuNFSeProviderPadraoNacional::TDocumentoNaoLido> naoLidos;
    if (auto* p = dynamic_cast<const nfse::TVORuNFSeProviderPadraoNacional*>(comp.Provider().get()))
      naoLidos = p->DocumentosNaoLidos();
    const TDateTime data = resposta.Data;
    LogErros(resposta.Erros);
    if (!ConfereRespostaNacional(resposta)) return;
    if (resumos.empty() && naoLidos.empty()) {
      ctx_.AdicionaLog("NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL NA CONSULTA REALIZADA... ");
      return;
    }
    const int64_t pedido = nsu;
    try {
      for (const auto& d : OrdenaLote(resumos, naoLidos)) {
        if (ctx_.InterrompeConsulta()) {
          ctx_.LogaInterrupcao();
          return;
        }
        if (!d.resumo) {
          // No number to store or to compare: held as the document after the
          // last one queued.
          if (retencao.Ilegivel(d.nsu, armazenado + 1, d.erro)) continue;
          retencao.RegistraRetencao(d.nsu, armazenado + 1, armazenado);
          return;
        }
        const auto& r = *d.resumo;
        // A document at or below the stored NSU was queued by an earlier run.
        if (armazenado == 0 || r.NSU > armazenado) {
          const TResumoNacional destino = GravaResumoNacional(r, data, d.erro, retencao);
          if (destino == TResumoNacional::SemResposta) return;
          if (destino == TResumoNacional::Retido) {
            retencao.RegistraRetencao(d.nsu, r.NSU, armazenado);
            return;
          }
          AtualizaNSUServicoNacional(r.NSU);
          armazenado = r.NSU;
          retencao.Alcancado(armazenado);
        }
        nsu = std::max(nsu, r.NSU);
      }
      // A batch of documents without a number gives no NSU to go on from.
      if (resumos.empty()) return;
      nsu += 1;
      falhas = 0;
    } catch (const std::exception& e) {
      ctx_.AdicionaLog("");
      ctx_.AdicionaLog(std::string("ERRO AO GRAVAR NFSE PROCESSAMENTO. ") + e.what());
      // The batch is asked for again from the last document queued; one that
      // keeps failing at the same place waits for the next run.
      falhas = nsu == pedido ? falhas + 1 : 1;
      if (falhas >= kMaxFalhasLoteNacional) {
        ctx_.AdicionaLog("a gravação falhou " + std::to_string(falhas) +
                         " vezes seguidas. a consulta padrão nacional continua na próxima execução.");
        return;
      }
    }
  }
}

}  // namespace download
