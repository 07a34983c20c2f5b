#include "nfse/support/HarnessDialeto.h"

#include <cstdio>
#include <stdexcept>

#include "nfse/framework/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace testnfse {

// The refusal checked on the ABRASF 1 layouts, which offer the batch
// situation: the access token.
void RecusarToken(nfse::TVORuNFSe& n) { n.GerarToken(); }

// The first "<Signature ...>...</Signature>" of a text as "<Signature/>";
// empty when there is none.
std::string SemValoresDaAssinatura(const std::string& texto) {
  // A message carried as escaped text holds its signature escaped.
  const bool escapada = texto.find("<Signature") == std::string::npos;
  const std::string abre = escapada ? "&lt;Signature" : "<Signature";
  const std::string fim = escapada ? "&lt;/Signature&gt;" : "</Signature>";
  const auto inicio = texto.find(abre);
  const auto final = texto.find(fim, inicio == std::string::npos ? 0 : inicio);
  if (inicio == std::string::npos || final == std::string::npos) return {};
  return texto.substr(0, inicio) + (escapada ? "&lt;Signature/&gt;" : "<Signature/>") + texto.substr(final + fim.size());
}

std::string Dinheiro(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A field of a note as text, by the name used in campos.tsv.
std::string Campo(const nfse::TNFSe& n, const std::string& nome) {
  const auto& v = n.Servico.Valores;
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  if (nome == "Numero") return n.Numero;
  if (nome == "CodigoVerificacao") return n.CodigoVerificacao;
  if (nome == "DataEmissao") return data(n.DataEmissao);
  if (nome == "Competencia") return data(n.Competencia);
  if (nome == "Rps") return n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie;
  if (nome == "Prestador.CpfCnpj") return n.Prestador.IdentificacaoPrestador.CpfCnpj;
  if (nome == "Prestador.InscricaoMunicipal") return n.Prestador.IdentificacaoPrestador.InscricaoMunicipal;
  if (nome == "Prestador.RazaoSocial") return n.Prestador.RazaoSocial;
  if (nome == "Prestador.Endereco") {
    const auto& e = n.Prestador.Endereco;
    return e.Endereco + "|" + e.Numero + "|" + e.Bairro + "|" + e.CodigoMunicipio + "|" + e.UF + "|" + e.CEP;
  }
  if (nome == "Tomador.CpfCnpj") return n.Tomador.IdentificacaoTomador.CpfCnpj;
  if (nome == "Tomador.RazaoSocial") return n.Tomador.RazaoSocial;
  if (nome == "ItemListaServico") return n.Servico.ItemListaServico;
  if (nome == "Discriminacao") return n.Servico.Discriminacao;
  if (nome == "OutrasInformacoes") return platform::ReplaceAll(n.OutrasInformacoes, "\r\n", "|");
  if (nome == "ValorServicos") return Dinheiro(v.ValorServicos);
  if (nome == "ValorIss") return Dinheiro(v.ValorIss);
  if (nome == "ValorIssRetido") return Dinheiro(v.ValorIssRetido);
  if (nome == "RetencoesFederais") return Dinheiro(v.RetencoesFederais);
  if (nome == "ValorLiquidoNfse") return Dinheiro(v.ValorLiquidoNfse);
  if (nome == "Aliquota") return Dinheiro(v.Aliquota);
  if (nome == "TipoRecolhimento") return n.TipoRecolhimento;
  if (nome == "Situacao") return n.SituacaoNfse == nfse::TStatusNFSe::snCancelado ? "cancelada" : "normal";
  if (nome == "Cancelamento") return data(n.NfseCancelamento.DataHora);
  ADD_FAILURE() << "campo desconhecido: " << nome;
  return {};
}

std::vector<std::vector<std::string>> LinhasTsv(const std::string& relativo) {
  std::vector<std::vector<std::string>> r;
  std::istringstream in(testsupport::ReadFileBytes(testsupport::Fixture(relativo)));
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> colunas;
    std::size_t i = 0, p;
    while ((p = linha.find('\t', i)) != std::string::npos) {
      colunas.push_back(linha.substr(i, p - i));
      i = p + 1;
    }
    colunas.push_back(linha.substr(i));
    r.push_back(colunas);
  }
  return r;
}

AmbienteDialeto::AmbienteDialeto(const TCasoDialeto& c)
    : AmbienteNFSe(fakes::TlsServer::Options{.requireClientCertificate = c.CertificadoCliente}), caso(c) {
  nfse::RegistrarProvedoresNFSe();
  if (c.Criador) registro = std::make_unique<RegistroTemporario>(c.Classe, c.Criador);
  GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=" + c.Provedor +
                                          "\nVersao=" + c.Versao + "\nProRecepcionar=" + servico.Url("/ws") +
                                          "\nHomRecepcionar=" + servico.Url("/ws") + "\n" + c.SecaoExtra);
  std::vector<std::string> raizes = c.Namespaces;
  if (raizes.empty())
    raizes = {"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseFaixaEnvio",
              "ConsultarNfseEnvio",
              "ConsultarLoteRpsEnvio", "ConsultarNfseRpsEnvio", "CancelarNfseEnvio", "EnviarLoteRpsEnvio",
              "EnviarLoteRpsSincronoEnvio", "GerarNfseEnvio", "SubstituirNfseEnvio"};
  GravarTexto(c.Schema.empty() ? pastaSchemas / c.Provedor / c.Versao / "nfse.xsd" : pastaSchemas / c.Schema,
              c.SchemaNameSpace.empty()
                  ? platform::ReplaceAll(SchemaAberto("", raizes), " targetNamespace=\"\"", "")
                  : SchemaAberto(c.SchemaNameSpace, raizes));
  Configurar(nfse);
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
}

void AmbienteDialeto::Responder(const std::string& arquivo) {
  servico.Responder("/ws", caso.Acao, RespostaFixture("nfse/" + caso.Pasta + "/" + arquivo));
}

void AmbienteDialeto::Consultar() {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  if (caso.Consulta == TConsultaDialeto::Periodo)
    nfse.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, nfse::TtpPeriodo::tpEmissao);
  else
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
}

void TestarPedidoEResposta(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  a.Responder("resposta-" + c.NomeConsulta() + ".xml");
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, c.Acao);
  EXPECT_EQ(req.clientSubject.empty(), !c.CertificadoCliente) << req.clientSubject;
  EXPECT_NE(req.body.find(c.NameSpace), std::string::npos) << req.body;
  EXPECT_EQ(c.Assinado ? SemValoresDaAssinatura(req.body) : req.body,
            testsupport::ReadFileBytes(testsupport::Fixture("nfse/" + c.Pasta + "/" + c.ArquivoEnvio())))
      << req.body;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
  const auto campos = LinhasTsv("nfse/" + c.Pasta + "/campos.tsv");
  ASSERT_FALSE(campos.empty()) << "campos.tsv sem linhas em " << c.Pasta;
  for (const auto& linha : campos) {
    ASSERT_EQ(linha.size(), 3u);
    const int i = std::stoi(linha[0]);
    ASSERT_LT(i, a.nfse.NotasFiscais().Count());
    EXPECT_EQ(Campo(a.nfse.NotasFiscais().Items(i).NFSe(), linha[1]), linha[2]) << "nota " << i << ": " << linha[1];
  }
}

void TestarMensagens(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-erro.xml");
  a.Consultar();
  const auto& r = a.Resposta();
  EXPECT_FALSE(r.Sucesso);
  std::vector<std::string> obtido;
  for (int i = 0; i < r.Erros.Count(); ++i)
    obtido.push_back("Erros|" + r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao);
  for (int i = 0; i < r.Alertas.Count(); ++i)
    obtido.push_back("Alertas|" + r.Alertas.Items(i).Codigo + "|" + r.Alertas.Items(i).Descricao);
  std::vector<std::string> esperado;
  for (const auto& l : LinhasTsv("nfse/" + c.Pasta + "/erros.tsv")) esperado.push_back(l[0] + "|" + l[1] + "|" + l[2]);
  EXPECT_EQ(obtido, esperado);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

void TestarListaVazia(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  a.nfse.NotasFiscais().New();  // a note of an earlier consult
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

void TestarRecusas(const TCasoDialeto& c) {
  AmbienteDialeto a(c);
  // The consults the layout does not serve: by key, and on a layout without
  // consults of services (the rows that ask by period) the services taken.
  std::vector<std::function<void()>> consultas{
      [&] { a.nfse.ConsultarNFSePorChave("35240311222333000181000000000001001"); }};
  if (c.Consulta == TConsultaDialeto::Periodo)
    consultas.push_back([&] {
      a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    });
  for (const auto& consultar : consultas) {
    consultar();
    const auto& r = a.Resposta();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
  try {
    if (c.Recusada)
      c.Recusada(a.nfse);
    else
      a.nfse.ConsultarSituacao("123");
    ADD_FAILURE() << "sem exceção";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(a.nfse.Status(), nfse::TStatusVORuNFSe::stNFSeIdle);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// ---- Every operation of a dialect's binding ---------------------------------------------------------

namespace {

using nfse::TVORuNFSe;

const char* ElementoPadrao(TOperacaoDialeto o) {
  switch (o) {
    case TOperacaoDialeto::LoteAssincrono: return "EnviarLoteRpsResposta";
    case TOperacaoDialeto::LoteSincrono: return "EnviarLoteRpsSincronoResposta";
    case TOperacaoDialeto::Unitario: return "GerarNfseResposta";
    case TOperacaoDialeto::ConsultaLote: return "ConsultarLoteRpsResposta";
    case TOperacaoDialeto::ConsultaRps: return "ConsultarNfseRpsResposta";
    case TOperacaoDialeto::Faixa: return "ConsultarNfseFaixaResposta";
    case TOperacaoDialeto::ServicoPrestado: return "ConsultarNfseServicoPrestadoResposta";
    case TOperacaoDialeto::ServicoTomado: return "ConsultarNfseServicoTomadoResposta";
    case TOperacaoDialeto::Cancelamento: return "CancelarNfseResposta";
    case TOperacaoDialeto::Substituicao: return "SubstituirNfseResposta";
  }
  return "";
}

// A returned note of the standard answers.
std::string Comp(const std::string& numero, const std::string& rps) {
  return "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"nfse" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV-" + numero + "</CodigoVerificacao><DataEmissao>2024-04-01T10:00:00"
         "</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" +
         rps + "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

void NotaRps(TVORuNFSe& n, const std::string& numero) {
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = numero;
  nota.IdentificacaoRps.Serie = "A";
  nota.Servico.Discriminacao = "Serviço & peça";
  nota.Servico.Valores.ValorServicos = 100;
}

// The standard result of an operation answered with its standard answer.
void VerificarPadrao(TVORuNFSe& n, TOperacaoDialeto o) {
  const auto& ws = n.WebService();
  auto nota1001 = [&n] {
    ASSERT_EQ(n.NotasFiscais().Count(), 1);
    EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "1001");
  };
  switch (o) {
    case TOperacaoDialeto::LoteAssincrono: EXPECT_EQ(ws.Emite.Protocolo, "PROT-77"); return;
    case TOperacaoDialeto::LoteSincrono:
    case TOperacaoDialeto::Unitario: EXPECT_EQ(ws.Emite.NumeroNota, "1001"); return;
    case TOperacaoDialeto::ConsultaLote:
      EXPECT_EQ(ws.ConsultaLoteRps.Situacao, "4");
      nota1001();
      return;
    case TOperacaoDialeto::ConsultaRps: EXPECT_EQ(ws.ConsultaNFSeporRps.NumeroNota, "1001"); return;
    case TOperacaoDialeto::Faixa:
    case TOperacaoDialeto::ServicoPrestado:
    case TOperacaoDialeto::ServicoTomado: nota1001(); return;
    case TOperacaoDialeto::Cancelamento:
      EXPECT_EQ(ws.CancelaNFSe.RetCancelamento.Sucesso, "Sim");
      EXPECT_EQ(ws.CancelaNFSe.RetCancelamento.Pedido.IdentificacaoNfse.Numero, "1001");
      return;
    case TOperacaoDialeto::Substituicao: EXPECT_EQ(ws.SubstituiNFSe.NumNotaSubstituidora, "1002"); return;
  }
}

fakes::Reply Envelope(const std::string& corpo, bool soap12) {
  return soap12 ? fakes::FakeNFSe::Soap12(corpo) : fakes::FakeNFSe::Soap11(corpo);
}

}  // namespace

std::string RespostaPadrao(TOperacaoDialeto o, const std::string& AElemento) {
  const std::string comp = Comp("1001", "1");
  std::string conteudo;
  switch (o) {
    case TOperacaoDialeto::LoteAssincrono:
      conteudo = "<NumeroLote>1</NumeroLote><DataRecebimento>2024-04-01T10:00:00</DataRecebimento>"
                 "<Protocolo>PROT-77</Protocolo>";
      break;
    case TOperacaoDialeto::LoteSincrono: conteudo = "<NumeroLote>1</NumeroLote><ListaNfse>" + comp + "</ListaNfse>"; break;
    case TOperacaoDialeto::ConsultaLote: conteudo = "<Situacao>4</Situacao><ListaNfse>" + comp + "</ListaNfse>"; break;
    case TOperacaoDialeto::ConsultaRps: conteudo = comp; break;
    case TOperacaoDialeto::Cancelamento:
      conteudo = "<RetCancelamento><NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento Id=\"Canc1001\">"
                 "<IdentificacaoNfse><Numero>1001</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
                 "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio>"
                 "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                 "<DataHora>2024-04-02T09:30:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>";
      break;
    case TOperacaoDialeto::Substituicao:
      conteudo = "<RetSubstituicao><NfseSubstituida>" + comp + "</NfseSubstituida><NfseSubstituidora>" +
                 Comp("1002", "2") + "</NfseSubstituidora></RetSubstituicao>";
      break;
    default: conteudo = "<ListaNfse>" + comp + "</ListaNfse>";
  }
  const std::string elemento = AElemento.empty() ? ElementoPadrao(o) : AElemento;
  return "<" + elemento + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + conteudo + "</" + elemento + ">";
}

void ExecutarOperacao(TVORuNFSe& n, TOperacaoDialeto o) {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  auto& ws = n.WebService();
  auto emitir = [&](nfse::TmodoEnvio modo) {
    NotaRps(n, "1");
    ws.Emite.Clear();
    ws.Emite.NumeroLote = "1";
    ws.Emite.ModoEnvio = modo;
    n.Provider()->Emite();
  };
  auto cancelamento = [](nfse::TInfCancelamento& c) {
    c.NumeroNFSe = "1001";
    c.SerieNFSe = "A";
    c.CodCancelamento = "1";
    c.MotCancelamento = "Erro de digitação";
    c.CodVerificacao = "CV-1001";
    c.CodMunicipio = 9999101;
  };
  switch (o) {
    case TOperacaoDialeto::LoteAssincrono: emitir(nfse::TmodoEnvio::meLoteAssincrono); return;
    case TOperacaoDialeto::LoteSincrono: emitir(nfse::TmodoEnvio::meLoteSincrono); return;
    case TOperacaoDialeto::Unitario: emitir(nfse::TmodoEnvio::meUnitario); return;
    case TOperacaoDialeto::ConsultaLote:
      ws.ConsultaLoteRps.Clear();
      ws.ConsultaLoteRps.Protocolo = "PROT-77";
      ws.ConsultaLoteRps.NumeroLote = "1";
      n.Provider()->ConsultaLoteRps();
      return;
    case TOperacaoDialeto::ConsultaRps:
      ws.ConsultaNFSeporRps.Clear();
      ws.ConsultaNFSeporRps.NumeroRps = "1";
      ws.ConsultaNFSeporRps.SerieRps = "A";
      ws.ConsultaNFSeporRps.TipoRps = "1";
      n.Provider()->ConsultaNFSeporRps();
      return;
    case TOperacaoDialeto::Faixa: n.ConsultarNFSePorFaixa("1001", "1001"); return;
    case TOperacaoDialeto::ServicoPrestado: n.ConsultarNFSeServicoPrestadoPorPeriodo(inicio, fim); return;
    case TOperacaoDialeto::ServicoTomado: n.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim); return;
    case TOperacaoDialeto::Cancelamento:
      ws.CancelaNFSe.Clear();
      cancelamento(ws.CancelaNFSe.InfCancelamento);
      n.Provider()->CancelaNFSe();
      return;
    case TOperacaoDialeto::Substituicao:
      NotaRps(n, "2");
      ws.SubstituiNFSe.Clear();
      cancelamento(ws.SubstituiNFSe.InfCancelamento);
      ws.SubstituiNFSe.PedCanc =
          "<Pedido><InfPedidoCancelamento Id=\"Canc1001\"><IdentificacaoNfse><Numero>1001</Numero>"
          "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>";
      n.Provider()->SubstituiNFSe();
      return;
  }
}

const nfse::TNFSeWebserviceResponse& RespostaDaOperacao(TVORuNFSe& n, TOperacaoDialeto o) {
  const auto& ws = n.WebService();
  switch (o) {
    case TOperacaoDialeto::LoteAssincrono:
    case TOperacaoDialeto::LoteSincrono:
    case TOperacaoDialeto::Unitario: return ws.Emite;
    case TOperacaoDialeto::ConsultaLote: return ws.ConsultaLoteRps;
    case TOperacaoDialeto::ConsultaRps: return ws.ConsultaNFSeporRps;
    case TOperacaoDialeto::Cancelamento: return ws.CancelaNFSe;
    case TOperacaoDialeto::Substituicao: return ws.SubstituiNFSe;
    default: return ws.ConsultaNFSe;
  }
}

std::vector<TLinhaOperacao> LinhasPadraoABRASFv2() {
  auto linha = [](TOperacaoDialeto o, const std::string& op) {
    return TLinhaOperacao{.Operacao = o,
                          .Acao = "http://nfse.abrasf.org.br/" + op,
                          .Trecho = "<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho",
                          .Resposta = "<ns2:" + op + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>"
                                      "{escapada}</outputXML></ns2:" + op + "Response>"};
  };
  using O = TOperacaoDialeto;
  return {linha(O::LoteAssincrono, "RecepcionarLoteRps"), linha(O::LoteSincrono, "RecepcionarLoteRpsSincrono"),
          linha(O::Unitario, "GerarNfse"),                 linha(O::ConsultaLote, "ConsultarLoteRps"),
          linha(O::ConsultaRps, "ConsultarNfsePorRps"),    linha(O::Faixa, "ConsultarNfsePorFaixa"),
          linha(O::ServicoPrestado, "ConsultarNfseServicoPrestado"), linha(O::Cancelamento, "CancelarNfse"),
          linha(O::Substituicao, "SubstituirNfse")};
}

TLinhaOperacao& Linha(std::vector<TLinhaOperacao>& ALinhas, TOperacaoDialeto o) {
  for (TLinhaOperacao& l : ALinhas)
    if (l.Operacao == o) return l;
  throw std::out_of_range("operação sem linha");
}

void TestarOperacoes(const TCasoDialeto& c, const std::vector<TLinhaOperacao>& linhas, bool ASoap12) {
  for (const TLinhaOperacao& l : linhas) {
    SCOPED_TRACE("operação " + std::to_string(static_cast<int>(l.Operacao)) + " (" + l.Acao + ")");
    AmbienteDialeto a(c);
    ASSERT_TRUE(a.nfse.Provider());
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    std::string resposta = RespostaPadrao(l.Operacao, l.ElementoResposta);
    for (const auto& [de, para] : l.Trocas) resposta = platform::ReplaceAll(resposta, de, para);
    const std::size_t abre = resposta.find('>') + 1, fecha = resposta.rfind("</");
    std::string corpo = platform::ReplaceAll(l.Resposta, "{resposta}", resposta);
    corpo = platform::ReplaceAll(corpo, "{escapada}", nfse::EscaparTextoXml(resposta));
    corpo = platform::ReplaceAll(corpo, "{conteudo}", resposta.substr(abre, fecha - abre));
    a.servico.Responder("/ws", l.Acao, Envelope(corpo, ASoap12));
    ExecutarOperacao(a.nfse, l.Operacao);
    const auto& r = RespostaDaOperacao(a.nfse, l.Operacao);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    const auto q = a.servico.Requisicoes()[0];
    EXPECT_EQ(q.acao, l.Acao);
    EXPECT_NE(q.body.find(l.Trecho), std::string::npos) << q.body;
    EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0).Codigo << " " << r.Erros.Items(0).Descricao;
    if (l.Verificar)
      l.Verificar(a.nfse);
    else
      VerificarPadrao(a.nfse, l.Operacao);
  }
}

void TestarFalhas(const TCasoDialeto& c, const TLinhaOperacao& l, bool ASoap12) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    const char* codigo;  // of the first row; null: any
    const char* texto;   // a piece of its text
  };
  const Caso casos[] = {
      {"falha SOAP",
       ASoap12 ? fakes::FakeNFSe::FalhaSoap12("soap:Receiver", "Falha interna no servidor", "tente depois")
               : fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna no servidor"),
       "X999", "Falha interna no servidor"},
      {"página de erro", fakes::FakeNFSe::PaginaHtml(503, "Serviço indisponível"), "X999", ""},
      {"texto", fakes::Reply::Ok("Servico temporariamente indisponivel", "text/plain"), nullptr, ""},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    AmbienteDialeto a(c);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    a.servico.Responder("/ws", l.Acao, k.resposta);
    EXPECT_NO_THROW(ExecutarOperacao(a.nfse, l.Operacao));
    EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto& r = RespostaDaOperacao(a.nfse, l.Operacao);
    ASSERT_GE(r.Erros.Count(), 1);
    if (k.codigo) {
      EXPECT_EQ(r.Erros.Items(0).Codigo, k.codigo);
    }
    EXPECT_NE(r.Erros.Items(0).Descricao.find(k.texto), std::string::npos) << r.Erros.Items(0).Descricao;
    EXPECT_FALSE(r.Sucesso);
    for (int i = 0; i < a.nfse.NotasFiscais().Count(); ++i)
      EXPECT_TRUE(a.nfse.NotasFiscais().Items(i).NFSe().Numero.empty()) << "nota lida de uma falha";
  }
}

}  // namespace testnfse
