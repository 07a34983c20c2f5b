/*
 * Tests for the ABRASF version 1 provider base, covering the configuration it sets, the request
 * messages it builds, its reader for NFS-e and RPS documents, the way it handles replies and its
 * refusal of operations it does not offer. Each test builds a fresh AmbienteAbrasf1 and works on
 * the provider from Base(). The Preparar* methods read the input fields of a response object and
 * either fill ArquivoEnvio or add coded rows to Erros. The TratarRetorno* methods parse
 * ArquivoRetorno into that same response and into the component's note list, which the tests reach
 * through a.nfse. The cancellation test calls PrepararCancelaNFSe before TratarRetornoCancelaNFSe
 * on the same response, which is the order the code uses for a send and its reply.
 */
#include "nfse/bases/ProvedorABRASFv1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmbienteAbrasf1.h"
#include "dfe/core/Exceptions.h"
#include "platform/DateTime.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {

using testnfse::Linhas;
using testnfse::AmbienteAbrasf1;
using testnfse::kNsAbrasf1;

// Reads a fixture under nfse/abrasf1 as raw bytes, so the text reaches the reader exactly as
// stored in the file.
std::string Fixture(const std::string& nome) {
  return testsupport::ReadFileBytes(testsupport::Fixture("nfse/abrasf1/" + nome));
}

// The issuer block that the environment's provider puts into every consult message, with the Cnpj
// and InscricaoMunicipal in that order and no namespace prefix.
const std::string kPrestador = "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
// The opening tag of the NFS-e consult with the default namespace declared inline. The cases below
// append the issuer block, the case's content and the closing tag to it.
const std::string kRaiz = std::string("<ConsultarNfseEnvio xmlns=\"") + kNsAbrasf1 + "\">";

// Checks the fixed settings of the base: the namespace and data version, the exact header text,
// and the element names the consults use.
TEST(ProvedorABRASFv1, ConfiguracaoDaBase) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  EXPECT_EQ(p.ConfigMsgDados().ConsultarNFSe.xmlns, kNsAbrasf1);
  EXPECT_EQ(p.ConfigWebServices().VersaoDados, "1.00");
  EXPECT_EQ(p.ConfigMsgDados().DadosCabecalho,
            std::string("<cabecalho versao=\"1.00\" xmlns=\"") + kNsAbrasf1 + "\"><versaoDados>1.00</versaoDados></cabecalho>");
  // The range consult shares the ConsultarNfseEnvio element with the plain consult, even though
  // that type of consult is refused later in this file.
  EXPECT_EQ(p.ConfigMsgDados().ConsultarNFSePorFaixa.DocElemento, "ConsultarNfseEnvio");
  const auto& s = p.ConfigGeral().ServicosDisponibilizados;
  EXPECT_TRUE(s.EnviarLoteAssincrono && s.ConsultarSituacao && s.ConsultarLote && s.ConsultarRps && s.ConsultarNfse &&
              s.CancelarNfse);
  // These four services are switched off, so the component must not route to them.
  EXPECT_FALSE(s.ConsultarServicoTomado || s.ConsultarServicoPrestado || s.EnviarUnitario || s.SubstituirNfse);
  // The base sends in asynchronous batches, and the issue test below shows that the synchronous
  // mode is refused.
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, TmodoEnvio::meLoteAssincrono);
}

// Table-driven check of the NFS-e consult body. Each case sets only the fields it exercises and
// gives the exact text expected after the issuer block.
TEST(ProvedorABRASFv1, MensagemDaConsultaDeNFSeParaCadaEntrada) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // EncodeDate returns a date serial number. A value of 0 in a case means that date is not given.
  const double ini = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  struct Caso {
    const char* nome;
    TtpConsulta tipo;
    std::string numero;
    double dataIni, dataFim;
    std::string cnpjTomador, imTomador, cnpjInter, imInter, razaoInter;
    std::string esperado;  // inner content after the issuer block
  } casos[] = {
      {"periodo", TtpConsulta::tcPorPeriodo, "", ini, fim, "", "", "", "", "",
       "<PeriodoEmissao><DataInicial>2024-03-01</DataInicial><DataFinal>2024-03-31</DataFinal></PeriodoEmissao>"},
      {"periodo sem data final", TtpConsulta::tcPorPeriodo, "", ini, 0, "", "", "", "", "", ""},
      {"numero com letras e pontos", TtpConsulta::tcPorNumero, "NF-00.12a", 0, 0, "", "", "", "", "",
       "<NumeroNfse>0012</NumeroNfse>"},
      {"numero sem digitos", TtpConsulta::tcPorNumero, "abc", 0, 0, "", "", "", "", "", ""},
      {"tomador com inscricao a escapar", TtpConsulta::tcPorPeriodo, "", 0, 0, "99.888.777/0001-66", "7&8", "", "", "",
       "<Tomador><CpfCnpj><Cnpj>99888777000166</Cnpj></CpfCnpj><InscricaoMunicipal>7&amp;8</InscricaoMunicipal></Tomador>"},
      {"intermediario com razao a escapar", TtpConsulta::tcPorNumero, "5", 0, 0, "", "", "123.456.789-09", "", "A & \"B\"",
       "<NumeroNfse>5</NumeroNfse><IntermediarioServico><RazaoSocial>A &amp; &quot;B&quot;</RazaoSocial><CpfCnpj><Cpf>"
       "12345678909</Cpf></CpfCnpj></IntermediarioServico>"},
  };
  // The same provider is reused across cases, so each case starts from a new response. Otherwise
  // errors or text from one case would carry into the next.
  for (const auto& c : casos) {
    TNFSeConsultaNFSeResponse r;
    auto& inf = r.InfConsultaNFSe;
    inf.tpConsulta = c.tipo;
    inf.NumeroIniNFSe = c.numero;
    inf.DataInicial = c.dataIni;
    inf.DataFinal = c.dataFim;
    inf.CNPJTomador = c.cnpjTomador;
    inf.IMTomador = c.imTomador;
    inf.CNPJInter = c.cnpjInter;
    inf.IMInter = c.imInter;
    inf.RazaoInter = c.razaoInter;
    // Traced results: with DataFinal 0 the whole PeriodoEmissao block is left out. "NF-00.12a"
    // keeps only its digits and becomes 0012. "abc" has no digits, so NumeroNfse is omitted
    // without an error. Punctuation is stripped from the document numbers. An 11-digit number goes
    // under Cpf, and a 14-digit one goes under Cnpj.
    p.PrepararConsultaNFSe(r);
    EXPECT_EQ(r.Erros.Count(), 0) << c.nome;
    EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe) << c.nome;
    // The intermediary case shows that RazaoSocial is written before CpfCnpj, and that both & and
    // the quote sign are escaped.
    EXPECT_EQ(r.ArquivoEnvio, kRaiz + kPrestador + c.esperado + "</ConsultarNfseEnvio>") << c.nome;
  }
}

// Consult types this base does not serve must still set Metodo, so the caller sees which operation
// was refused.
TEST(ProvedorABRASFv1, TiposDeConsultaNaoServidosDaoX001SemMensagem) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  const std::pair<TtpConsulta, TMetodo> casos[] = {
      {TtpConsulta::tcPorFaixa, TMetodo::tmConsultarNFSePorFaixa},
      {TtpConsulta::tcServicoPrestado, TMetodo::tmConsultarNFSeServicoPrestado},
      {TtpConsulta::tcServicoTomado, TMetodo::tmConsultarNFSeServicoTomado},
      {TtpConsulta::tcPorCodigoVerificacao, TMetodo::tmConsultarNFSe},
      {TtpConsulta::tcPorChave, TMetodo::tmConsultarNFSePorChave},
  };
  // Only the type changes between iterations. Each case must yield the single X001 row and an
  // empty message.
  for (const auto& [tipo, metodo] : casos) {
    TNFSeConsultaNFSeResponse r;
    r.InfConsultaNFSe.tpConsulta = tipo;
    // Both dates are set to 1 so a period is present. The refusal is still expected, which shows
    // it does not depend on missing dates.
    r.InfConsultaNFSe.DataInicial = r.InfConsultaNFSe.DataFinal = 1;
    p.PrepararConsultaNFSe(r);
    EXPECT_EQ(r.Metodo, metodo);
    // Linhas turns the Erros list into strings of the form "code: message". X001 must be the only
    // row.
    EXPECT_EQ(Linhas(r.Erros), std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
    EXPECT_TRUE(r.ArquivoEnvio.empty());
  }
  // Through the component: the download window's consult of services taken
  // ends with the row and no request.
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  // The component reports the refusal on its own ConsultaNFSe response.
  EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  // No request reached the web service stub.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// Builds the situation, batch and by-RPS consults, then checks the errors raised when their key
// field is empty.
TEST(ProvedorABRASFv1, MensagensDasOutrasConsultas) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // The namespace attribute with its leading space, spliced into each expected opening tag.
  const std::string ns = std::string(" xmlns=\"") + kNsAbrasf1 + "\"";

  TNFSeConsultaSituacaoResponse s;
  s.Protocolo = "P&1";
  p.PrepararConsultaSituacao(s);
  // The protocol "P&1" is escaped to P&amp;1 inside the element.
  EXPECT_EQ(s.ArquivoEnvio, "<ConsultarSituacaoLoteRpsEnvio" + ns + ">" + kPrestador +
                                "<Protocolo>P&amp;1</Protocolo></ConsultarSituacaoLoteRpsEnvio>");

  TNFSeConsultaLoteRpsResponse l;
  l.Protocolo = "998877";
  p.PrepararConsultaLoteRps(l);
  EXPECT_EQ(l.ArquivoEnvio,
            "<ConsultarLoteRpsEnvio" + ns + ">" + kPrestador + "<Protocolo>998877</Protocolo></ConsultarLoteRpsEnvio>");

  TNFSeConsultaNFSeporRpsResponse r;
  r.NumeroRps = "15";
  r.SerieRps = "A<1>";
  p.PrepararConsultaNFSeporRps(r);
  // In the by-RPS consult the RPS identification comes before the issuer block. Tipo is written as
  // an empty element when it is not set, and the series "A<1>" is escaped.
  EXPECT_EQ(r.ArquivoEnvio, "<ConsultarNfseRpsEnvio" + ns +
                                "><IdentificacaoRps><Numero>15</Numero><Serie>A&lt;1&gt;</Serie><Tipo></Tipo>"
                                "</IdentificacaoRps>" +
                                kPrestador + "</ConsultarNfseRpsEnvio>");

  TNFSeConsultaSituacaoResponse semProtocolo;
  p.PrepararConsultaSituacao(semProtocolo);
  TNFSeConsultaLoteRpsResponse loteSemProtocolo;
  p.PrepararConsultaLoteRps(loteSemProtocolo);
  TNFSeConsultaNFSeporRpsResponse semRps;
  p.PrepararConsultaNFSeporRps(semRps);
  // Both protocol-based consults use the same X101 text. The by-RPS consult reports X102 instead.
  EXPECT_EQ(Linhas(semProtocolo.Erros), std::vector<std::string>{"X101: Número do Protocolo não informado."});
  EXPECT_EQ(Linhas(loteSemProtocolo.Erros), std::vector<std::string>{"X101: Número do Protocolo não informado."});
  EXPECT_EQ(Linhas(semRps.Erros), std::vector<std::string>{"X102: Número do RPS não informado."});
  // When a check fails, no message is built for the situation or by-RPS consult.
  EXPECT_TRUE(semProtocolo.ArquivoEnvio.empty() && semRps.ArquivoEnvio.empty());
}

// Shows how the message prefix and the type prefix are applied to elements and to namespace
// declarations.
TEST(ProvedorABRASFv1, PrefixosDaMensagemEDosTipos) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Prefixo goes on the message elements such as Prestador and Protocolo. PrefixoTS together with
  // XmlRps.xmlns goes on the type elements such as Cnpj, and each gets its own xmlns declaration.
  p.ConfigMsgDados().Prefixo = "nfse";
  p.ConfigMsgDados().PrefixoTS = "tc";
  p.ConfigMsgDados().XmlRps.xmlns = "urn:tipos";
  TNFSeConsultaSituacaoResponse s;
  s.Protocolo = "9";
  p.PrepararConsultaSituacao(s);
  EXPECT_EQ(s.ArquivoEnvio, std::string("<nfse:ConsultarSituacaoLoteRpsEnvio xmlns:nfse=\"") + kNsAbrasf1 +
                                "\" xmlns:tc=\"urn:tipos\"><nfse:Prestador><tc:Cnpj>11222333000181</tc:Cnpj>"
                                "<tc:InscricaoMunicipal>12345</tc:InscricaoMunicipal></nfse:Prestador>"
                                "<nfse:Protocolo>9</nfse:Protocolo></nfse:ConsultarSituacaoLoteRpsEnvio>");
  // Only the message prefix, same namespace: no type prefix, one declaration.
  p.ConfigMsgDados().PrefixoTS.clear();
  // Setting the type namespace equal to the message namespace, with PrefixoTS empty, leaves a
  // single declaration on the root.
  p.ConfigMsgDados().XmlRps.xmlns = kNsAbrasf1;
  p.PrepararConsultaSituacao(s);
  // Takes the root's opening tag up to its first '>' so only the namespace declarations are
  // compared.
  EXPECT_EQ(s.ArquivoEnvio.substr(0, s.ArquivoEnvio.find('>') + 1),
            std::string("<nfse:ConsultarSituacaoLoteRpsEnvio xmlns:nfse=\"") + kNsAbrasf1 + "\">");
  // Without a type prefix, Cnpj is written bare inside the prefixed Prestador.
  EXPECT_NE(s.ArquivoEnvio.find("<nfse:Prestador><Cnpj>"), std::string::npos);
}

// ---- The reader ---------------------------------------------------------------------------------------

TEST(LeitorABRASFv1, NotaCompletaLidaCampoACampo) {
  // Reads the full fixture note and compares every mapped field in one go.
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  // tipo starts as txmlRPS so the test can see the reader switch it to txmlNFSe when it finds a
  // note.
  ASSERT_TRUE(p.LerXML(Fixture("compnfse.xml"), n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  const TValores& v = n.Servico.Valores;
  // Each field is paired with its name, so a failed vector comparison shows which field differs
  // and not just that one does.
  const std::vector<std::pair<std::string, std::string>> textos = {
      {"infNFSe.ID", n.infNFSe.ID},
      {"Numero", n.Numero},
      {"CodigoVerificacao", n.CodigoVerificacao},
      {"DataEmissao", platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao)},
      {"DataEmissaoRps", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissaoRps)},
      {"Competencia", platform::FormatDateTime("yyyy-mm-dd", n.Competencia)},
      {"Rps", n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie},
      {"NaturezaOperacao", NaturezaOperacaoToStr(n.NaturezaOperacao)},
      {"Regime", p.RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao)},
      {"Simples", p.SimNaoToStr(n.OptanteSimplesNacional)},
      {"Incentivador", p.SimNaoToStr(n.IncentivadorCultural)},
      {"OutrasInformacoes", n.OutrasInformacoes},
      {"ItemListaServico", n.Servico.ItemListaServico},
      {"CodigoCnae", n.Servico.CodigoCnae},
      {"Discriminacao", n.Servico.Discriminacao},
      {"MunicipioPrestacaoServico", n.Servico.MunicipioPrestacaoServico},
      {"TipoRecolhimento", n.TipoRecolhimento},
      {"Prestador.CpfCnpj", n.Prestador.IdentificacaoPrestador.CpfCnpj},
      {"Prestador.RazaoSocial", n.Prestador.RazaoSocial},
      {"Prestador.NomeFantasia", n.Prestador.NomeFantasia},
      {"Prestador.Endereco", n.Prestador.Endereco.Endereco + ", " + n.Prestador.Endereco.Numero + " " +
                                 n.Prestador.Endereco.Complemento + " - " + n.Prestador.Endereco.Bairro},
      {"Prestador.Municipio", n.Prestador.Endereco.xMunicipio + "/" + n.Prestador.Endereco.UF},
      {"Prestador.Contato", n.Prestador.Contato.Telefone + " " + n.Prestador.Contato.Email},
      {"Tomador.CpfCnpj", n.Tomador.IdentificacaoTomador.CpfCnpj},
      {"Tomador.RazaoSocial", n.Tomador.RazaoSocial},
      {"Tomador.Municipio", n.Tomador.Endereco.xMunicipio + "/" + n.Tomador.Endereco.UF},
      {"Tomador.Bairro", n.Tomador.Endereco.Bairro},
      {"Intermediario", n.Intermediario.RazaoSocial + " " + n.Intermediario.Identificacao.CpfCnpj},
      {"OrgaoGerador", n.OrgaoGerador.CodigoMunicipio + "/" + n.OrgaoGerador.Uf},
      {"ConstrucaoCivil", n.ConstrucaoCivil.CodigoObra + " " + n.ConstrucaoCivil.Art},
      {"Cancelamento", n.NfseCancelamento.Pedido.IdentificacaoNfse.Numero + " " + n.NfseCancelamento.Pedido.CodigoCancelamento +
                           " " + platform::FormatDateTime("yyyy-mm-dd hh:nn", n.NfseCancelamento.DataHora)},
  };
  // Several expected values are derived: NaturezaOperacao, Regime and the yes/no flags are the
  // provider's codes turned back to text, line breaks come back as CRLF, and escaped & and < are
  // decoded. The taker's municipality shows "/MG" because its name is empty. The intermediary's
  // name keeps a literal &amp;, unlike the other names.
  const std::vector<std::pair<std::string, std::string>> esperados = {
      {"infNFSe.ID", "nfse2024101"},
      {"Numero", "2024101"},
      {"CodigoVerificacao", "X9Y8-Z7"},
      {"DataEmissao", "2024-03-05 10:20:30"},
      {"DataEmissaoRps", "2024-03-04"},
      {"Competencia", "2024-03-01"},
      {"Rps", "15/A1"},
      {"NaturezaOperacao", "2"},
      {"Regime", "1"},
      {"Simples", "1"},
      {"Incentivador", "2"},
      {"OutrasInformacoes", "Primeira linha\r\nSegunda linha"},
      {"ItemListaServico", "14.01"},
      {"CodigoCnae", "4520001"},
      {"Discriminacao", "Revisão & troca de óleo\r\nPeças <originais>"},
      {"MunicipioPrestacaoServico", "Belo Horizonte/MG"},
      {"TipoRecolhimento", "1 - Sim"},
      {"Prestador.CpfCnpj", "01222333000181"},
      {"Prestador.RazaoSocial", "Oficina Silva & Filhos"},
      {"Prestador.NomeFantasia", "Oficina Çilva"},
      {"Prestador.Endereco", "Rua das Flores, 100 Loja 2 - Centro"},
      {"Prestador.Municipio", "Belo Horizonte/MG"},
      {"Prestador.Contato", "3133334444 contato@oficina.exemplo"},
      {"Tomador.CpfCnpj", "99888777000166"},
      {"Tomador.RazaoSocial", "Transportes Souza & Cia"},
      {"Tomador.Municipio", "/MG"},
      {"Tomador.Bairro", "Funcionários"},
      {"Intermediario", "Agência Meio &amp; Fim 12345678909"},
      {"OrgaoGerador", "3106200/MG"},
      {"ConstrucaoCivil", "OB-77 ART-1"},
      {"Cancelamento", "2024101 2 2024-03-10 08:00"},
  };
  // Comparing the whole vectors means any mismatch prints all the pairs side by side.
  EXPECT_EQ(textos, esperados);
  // Values with the derived amounts.
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 61.5);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 50);  // retained: copied from ValorIss
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 100);  // the note's, not the 853.50 computed
  // The total is read as its own value and is not taken from the net amount checked above.
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 970);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.ValorCredito, 2.5);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  // The cancellation block makes the note's situation snCancelado and sets Sucesso.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_TRUE(n.NfseCancelamento.Sucesso);
  // MunicipioIncidencia holds the numeric form of the municipality code.
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 3106200);
}

TEST(LeitorABRASFv1, FormasDoDocumento) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Runs the reader and returns only the detected document type. Each call starts tipo at txmlRPS.
  auto ler = [&p](const std::string& xml, TNFSe& n) {
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    p.LerXML(xml, n, tipo, tratado);
    return tipo;
  };
  TNFSe n1, n2, n3;
  // "Nfse" as the root, and "InfNfse" directly under a "CompNfse".
  EXPECT_EQ(ler("<Nfse><InfNfse><Numero>7</Numero><Servico><Valores><ValorServicos>120</ValorServicos>"
                "<ValorLiquidoNfse>100</ValorLiquidoNfse><IssRetido>2</IssRetido><ValorIss>3</ValorIss></Valores>"
                "<CodigoMunicipio>9999999</CodigoMunicipio></Servico></InfNfse></Nfse>",
                n1),
            TtpXML::txmlNFSe);
  // A root of Nfse with InfNfse directly under it is recognised as an NFS-e.
  EXPECT_EQ(n1.Numero, "7");
  EXPECT_DOUBLE_EQ(n1.Servico.Valores.ValorLiquidoNfse, 100);  // the note's
  // IssRetido 2 is not a retention, so ValorIss is not copied into ValorIssRetido.
  EXPECT_DOUBLE_EQ(n1.Servico.Valores.ValorIssRetido, 0);
  // The municipality code 9999999 resolves to no name and no UF, so only the "/" separator
  // remains.
  EXPECT_EQ(n1.Servico.MunicipioPrestacaoServico, "/");
  // With no Tomador element, the reader fills in this default name.
  EXPECT_EQ(n1.Tomador.RazaoSocial, "Tomador Não Identificado");
  ler("<CompNfse><InfNfse><Numero>8</Numero><LinkVisualizacaoNfse></LinkVisualizacaoNfse>"
      "<LinkPdf>https://x.exemplo/p?a=1&amp;amp;b=2</LinkPdf></InfNfse></CompNfse>",
      n2);
  EXPECT_EQ(n2.Numero, "8");
  // The source holds &amp;amp;, and Link ends with a bare &, so the value is unescaped once more
  // after XML parsing. The empty LinkVisualizacaoNfse does not win over LinkPdf.
  EXPECT_EQ(n2.Link, "https://x.exemplo/p?a=1&b=2");
  // An RPS.
  EXPECT_EQ(ler("<Rps><InfRps><IdentificacaoRps><Numero>33</Numero><Serie>B</Serie></IdentificacaoRps>"
                "<Status>2</Status><Prestador><Cnpj>11222333000181</Cnpj></Prestador>"
                "<Tomador><RazaoSocial>T</RazaoSocial></Tomador></InfRps></Rps>",
                n3),
            TtpXML::txmlRPS);
  EXPECT_EQ(n3.IdentificacaoRps.Numero, "33");
  // Status 2 in an RPS maps to srCancelado.
  EXPECT_EQ(n3.StatusRps, TStatusRPS::srCancelado);
  EXPECT_EQ(n3.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n3.Tomador.RazaoSocial, "T");
  // Errors of the text.
  TNFSe n4;
  // Both empty text and a document cut short throw, instead of returning false.
  EXPECT_THROW(ler("", n4), std::exception);
  EXPECT_THROW(ler("<CompNfse><Nfse>", n4), std::exception);
}

// ---- Replies ----------------------------------------------------------------------------------------

TEST(ProvedorABRASFv1, ListaDeNotasComEscapesNosTextos) {
  // Handles a list reply with three notes and checks the notes, their summaries and the fields on
  // the response.
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSeConsultaNFSeResponse r;
  r.ArquivoRetorno = Fixture("consultar-nfse.xml");
  a.nfse.NotasFiscais().New();  // the consult starts from an empty list
  p.TratarRetornoConsultaNFSe(r);
  EXPECT_EQ(r.Erros.Count(), 0) << Linhas(r.Erros).front();
  // The note added before the call does not survive. The list holds exactly the three notes from
  // the reply.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  const TNFSe& n1 = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n1.Numero, "301");
  // Escaped <, > and & in the reply come back decoded in the note texts.
  EXPECT_EQ(n1.Servico.Discriminacao, "Medição: 3 < 5 & 5 > 3");
  EXPECT_EQ(n1.Tomador.RazaoSocial, "Cliente Beta & Gama");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(2).NFSe().Numero, "303");
  ASSERT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(0).NumeroRps, "15");
  EXPECT_EQ(r.Resumos.Items(1).NumeroNota, "302");
  EXPECT_EQ(r.Resumos.Items(2).CodigoVerificacao, "CCC3");
  // Each summary records the same file name as its note, and none of the names is empty.
  EXPECT_EQ(r.Resumos.Items(2).NomeArq, a.nfse.NotasFiscais().Items(2).NomeArq);
  EXPECT_FALSE(r.Resumos.Items(0).NomeArq.empty());
  // The response holds the last note's values.
  EXPECT_EQ(r.NumeroNota, "303");
  EXPECT_EQ(r.CodigoVerificacao, "CCC3");
  EXPECT_EQ(r.Situacao, "4");
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  // The last note is cancelled, so the response's cancellation flag and date come from it.
  EXPECT_TRUE(r.SucessoCanc);
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.DataCanc), "2024-03-20 14:00");
}

TEST(ProvedorABRASFv1, RespostasSemNotas) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Parses a reply into a new response and returns only its error rows.
  auto ler = [&](const std::string& xml) {
    TNFSeConsultaNFSeResponse r;
    r.ArquivoRetorno = xml;
    p.TratarRetornoConsultaNFSe(r);
    return Linhas(r.Erros);
  };
  // Provider messages are listed first with their decoded text. The missing list is then added as
  // X202.
  EXPECT_EQ(ler(Fixture("mensagens.xml")),
            (std::vector<std::string>{"E180: Não existe NFS-e para o período <março> & prestador informados.",
                                      "X202: Lista de NFSe não encontrada! (ListaNfse)"}));
  // Empty text, an empty ListaNfse and malformed XML each give exactly one row, with codes X201,
  // X203 and X999.
  EXPECT_EQ(ler(""), std::vector<std::string>{"X201: WebService retornou um XML vazio."});
  EXPECT_EQ(ler("<R><ListaNfse/></R>"), std::vector<std::string>{"X203: Não foi retornado nenhuma NFSe."});
  const auto malformado = ler("<R><ListaNfse>");
  ASSERT_EQ(malformado.size(), 1u);
  // rfind with position 0 only tests whether the row starts with the X999 prefix. The parser's own
  // wording after it is not checked.
  EXPECT_EQ(malformado[0].rfind("X999: Erro de Conexão: ", 0), 0u) << malformado[0];
  // A reply that declares a DTD is refused before its entities are read.
  const auto comDtd = ler("<!DOCTYPE R [<!ENTITY e \"" + std::string(40000, 'a') + "\">]><R><ListaNfse>" +
                          "<CompNfse><Nfse><InfNfse><Numero>&e;</Numero></InfNfse></Nfse></CompNfse></ListaNfse></R>");
  // The whole result is this one row, so no note is read from the document.
  EXPECT_EQ(comDtd, std::vector<std::string>{"X999: Erro de Conexão: Documento XML recusado: declara DTD ou entidades "
                                             "(<!DOCTYPE>), que não são aceitas."});
  // Messages under the batch list or straight under the root are read too.
  EXPECT_EQ(ler("<R><ListaMensagemRetornoLote><MensagemRetorno><Codigo>L1</Codigo><Mensagem>m</Mensagem>"
                "</MensagemRetorno></ListaMensagemRetornoLote><ListaNfse/></R>")
                .front(),
            "L1: m");
  // A MensagemRetorno placed straight under the root is turned into a "code: message" row.
  EXPECT_EQ(ler("<R><MensagemRetorno><Codigo>R1</Codigo><Mensagem>r</Mensagem></MensagemRetorno></R>").front(), "R1: r");

  // A second element without "Nfse" keeps the first note.
  TNFSeConsultaNFSeResponse r;
  // The second CompNfse has no Nfse, so X203 is reported. The note already read from the first one
  // stays in the list and in the summaries.
  r.ArquivoRetorno = "<R><ListaNfse><CompNfse><Nfse><InfNfse><Numero>1</Numero></InfNfse></Nfse></CompNfse>"
                     "<CompNfse><Outro/></CompNfse></ListaNfse></R>";
  p.TratarRetornoConsultaNFSe(r);
  EXPECT_EQ(Linhas(r.Erros), std::vector<std::string>{"X203: Não foi retornado nenhuma NFSe."});
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(r.Resumos.Count(), 1);
}

// The batch reply updates a note already in the list whose RPS number matches, instead of
// appending a new one.
TEST(ProvedorABRASFv1, ConsultaDeLoteAtualizaANotaDoMesmoRps) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // A note of RPS 15 already in the list takes the returned NFS-e.
  TNotaFiscal& existente = a.nfse.NotasFiscais().New();
  // This note has only its RPS number set before the reply is handled.
  existente.NFSe().IdentificacaoRps.Numero = "15";
  TNFSeConsultaLoteRpsResponse r;
  r.ArquivoRetorno = Fixture("consultar-nfse.xml");
  p.TratarRetornoConsultaLoteRps(r);
  EXPECT_EQ(r.Erros.Count(), 0);
  // The count is 3 and not 4, because note 301 was merged into the existing RPS 15 entry.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  EXPECT_EQ(a.nfse.NotasFiscais().FindByNFSe("301")->NFSe().IdentificacaoRps.Numero, "15");
  // A batch reply fills the same last-note fields as the NFS-e consult.
  EXPECT_EQ(r.CodigoVerificacao, "CCC3");  // the batch response's own field
  EXPECT_EQ(r.Situacao, "4");

  // Messages: situation 3, no notes.
  TNFSeConsultaLoteRpsResponse comErro;
  comErro.ArquivoRetorno = Fixture("mensagens.xml");
  p.TratarRetornoConsultaLoteRps(comErro);
  // A reply made only of messages sets situation 3 and Sucesso false, and adds no summaries.
  EXPECT_EQ(comErro.Situacao, "3");
  EXPECT_FALSE(comErro.Sucesso);
  EXPECT_EQ(comErro.Resumos.Count(), 0);
}

TEST(ProvedorABRASFv1, SituacaoDoLote) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSeConsultaSituacaoResponse ok;
  // With no messages, situation 4 keeps its meaning and its description.
  ok.ArquivoRetorno = "<R><NumeroLote>7</NumeroLote><Situacao>4</Situacao></R>";
  p.TratarRetornoConsultaSituacao(ok);
  EXPECT_EQ(ok.NumeroLote, "7");
  EXPECT_EQ(ok.DescSituacao, "Lote Processado com Sucesso");
  TNFSeConsultaSituacaoResponse erro;
  erro.ArquivoRetorno = "<R><Situacao>4</Situacao><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo>"
                        "<Mensagem>falhou</Mensagem></MensagemRetorno></ListaMensagemRetorno></R>";
  p.TratarRetornoConsultaSituacao(erro);
  // The XML says 4, but the presence of a message list forces situation 3 and the error
  // description.
  EXPECT_EQ(erro.Situacao, "3");
  EXPECT_EQ(erro.DescSituacao, "Lote Processado com Erro");
}

TEST(ProvedorABRASFv1, ConsultaPorRpsLeUmaNota) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Seeds one note. After the call the list still holds one entry, now filled with the returned
  // note.
  a.nfse.NotasFiscais().New();
  TNFSeConsultaNFSeporRpsResponse r;
  // Drops the fixture's first 39 characters so the rest can be wrapped in a
  // ConsultarNfseRpsResposta root.
  r.ArquivoRetorno = "<ConsultarNfseRpsResposta>" + Fixture("compnfse.xml").substr(39) + "</ConsultarNfseRpsResposta>";
  p.TratarRetornoConsultaNFSeporRps(r);
  EXPECT_EQ(r.Erros.Count(), 0) << Linhas(r.Erros).front();
  EXPECT_EQ(r.NumeroNota, "2024101");
  EXPECT_EQ(r.idNota, "nfse2024101");
  EXPECT_EQ(r.CodigoVerificacao, "X9Y8-Z7");
  // Data takes the note's DataEmissao, the same date read as 10:20:30 on the fifth in the reader
  // test.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2024-03-05");
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "2024101");
  // The by-RPS reply fills the response fields directly and builds no summaries.
  EXPECT_EQ(r.Resumos.Count(), 0);
}

// ---- Issue and cancellation ---------------------------------------------------------------------

TEST(ProvedorABRASFv1, VerificacoesDaEmissaoSeSomam) {
  // The issue checks all run and add their rows, instead of stopping at the first failure.
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSeEmiteResponse vazio;
  vazio.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  vazio.MinRps = 1;
  vazio.MaxRps = 50;
  // Empty case: no batch number, no RPS, and a count of 0 below the minimum of 1. All three rows
  // appear, in this order.
  p.PrepararEmitir(vazio);
  EXPECT_EQ(Linhas(vazio.Erros),
            (std::vector<std::string>{"X111: Número do Lote não informado.", "X002: Nenhum RPS adicionado ao componente.",
                                      "X005: Conjunto de RPS transmitidos (mínimo de 1 RPS). Quantidade atual: 0"}));
  // 51 notes are one more than MaxRps of 50.
  for (int i = 0; i < 51; ++i) a.nfse.NotasFiscais().New();
  TNFSeEmiteResponse muitos;
  muitos.NumeroLote = "1";
  muitos.ModoEnvio = TmodoEnvio::meLoteSincrono;
  muitos.MaxRps = 50;
  // The synchronous mode is refused with X001, and the excess count still adds X003.
  p.PrepararEmitir(muitos);
  EXPECT_EQ(Linhas(muitos.Erros),
            (std::vector<std::string>{"X001: Serviço não implementado pelo Provedor.",
                                      "X003: Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51"}));
  // With any error present, no message is built.
  EXPECT_TRUE(muitos.ArquivoEnvio.empty());
}

TEST(ProvedorABRASFv1, LoteDeTresRpsNaOrdemDaLista) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Three RPS, each with a description containing CRLF and &, to check order, escaping and
  // line-break removal.
  for (const char* numero : {"10", "11", "12"}) {
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = numero;
    n.Servico.Discriminacao = "Linha\r\nA & B";
  }
  TNFSeEmiteResponse r;
  // The batch number "L<1>" is escaped both in the LoteRps Id and in NumeroLote.
  r.NumeroLote = "L<1>";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  r.MaxRps = 50;
  p.PrepararEmitir(r);
  ASSERT_EQ(r.Erros.Count(), 0) << Linhas(r.Erros).front();
  const std::string& m = r.ArquivoEnvio;
  // rfind with position 0 tests that the message starts with this exact header, and that
  // QuantidadeRps matches the three notes.
  EXPECT_EQ(m.rfind(std::string("<EnviarLoteRpsEnvio xmlns=\"") + kNsAbrasf1 + "\"><LoteRps Id=\"Lote_L&lt;1&gt;\">"
                    "<NumeroLote>L&lt;1&gt;</NumeroLote><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345"
                    "</InscricaoMunicipal><QuantidadeRps>3</QuantidadeRps><ListaRps><Rps>",
                    0),
            0u)
      << m;
  // The message must contain no line breaks, even though every description had CRLF.
  EXPECT_EQ(m.find('\n'), std::string::npos);
  EXPECT_EQ(m.find('\r'), std::string::npos);
  // The RPS appear in list order, found by markers made from "rps" and the RPS number.
  EXPECT_LT(m.find("rps10"), m.find("rps11"));
  EXPECT_LT(m.find("rps11"), m.find("rps12"));
  // CRLF is removed without a space, which gives "LinhaA", and & is escaped.
  EXPECT_NE(m.find("<Discriminacao>LinhaA &amp; B</Discriminacao>"), std::string::npos) << m;
  const std::string fim = "</InfRps></Rps></ListaRps></LoteRps></EnviarLoteRpsEnvio>";
  EXPECT_EQ(m.substr(m.size() - fim.size()), fim);
  // The batch receipt.
  r.ArquivoRetorno = "<R><NumeroLote>1</NumeroLote><DataRecebimento>2024-05-06T07:08:09</DataRecebimento>"
                     "<Protocolo>ABC123</Protocolo></R>";
  // The receipt gives the protocol, and DataRecebimento is parsed with its time of day.
  p.TratarRetornoEmitir(r);
  EXPECT_EQ(r.Protocolo, "ABC123");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-05-06 07:08:09");
}

TEST(ProvedorABRASFv1, PedidoDeCancelamento) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSeCancelaNFSeResponse r;
  // The motive has spaces at both ends and an &. It is left out until CancPreencherMotivo is
  // switched on.
  r.InfCancelamento.NumeroNFSe = "50";
  r.InfCancelamento.CodCancelamento = "1";
  r.InfCancelamento.MotCancelamento = "  Erro & duplicidade ";
  p.PrepararCancelaNFSe(r);
  // The expected Id reads as "Canc_" followed by the Cnpj, the InscricaoMunicipal and the note
  // number 50.
  const std::string semMotivo = std::string("<CancelarNfseEnvio xmlns=\"") + kNsAbrasf1 +
                                "\"><Pedido><InfPedidoCancelamento Id=\"Canc_112223330001811234550\">"
                                "<IdentificacaoNfse><Numero>50</Numero><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>"
                                "12345</InscricaoMunicipal><CodigoMunicipio>9999103</CodigoMunicipio></IdentificacaoNfse>"
                                "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                                "</CancelarNfseEnvio>";
  EXPECT_EQ(r.ArquivoEnvio, semMotivo);
  p.ConfigGeral().CancPreencherMotivo = true;
  p.PrepararCancelaNFSe(r);
  // Once the switch is on, the motive follows CodigoCancelamento, with its spaces trimmed and its
  // & escaped.
  EXPECT_NE(r.ArquivoEnvio.find("</CodigoCancelamento><MotivoCancelamento>Erro &amp; duplicidade</MotivoCancelamento>"
                                "</InfPedidoCancelamento>"),
            std::string::npos);
  TNFSeCancelaNFSeResponse vazio;
  p.PrepararCancelaNFSe(vazio);
  // Only X108 is listed, though the motive is also empty, so a missing number is reported alone.
  EXPECT_EQ(Linhas(vazio.Erros), std::vector<std::string>{"X108: Número da NFSe não informado."});
  TNFSeCancelaNFSeResponse semMotivoInformado;
  semMotivoInformado.InfCancelamento.NumeroNFSe = "50";
  semMotivoInformado.InfCancelamento.CodCancelamento = "1";
  // CancPreencherMotivo is still on from above, so an empty motive now gives X110.
  p.PrepararCancelaNFSe(semMotivoInformado);
  EXPECT_EQ(Linhas(semMotivoInformado.Erros), std::vector<std::string>{"X110: Motivo do Cancelamento não informado."});
}

TEST(ProvedorABRASFv1, ConfirmacaoDoCancelamentoSalvaOProcessado) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  TNFSeCancelaNFSeResponse r;
  r.InfCancelamento.NumeroNFSe = "50";
  r.InfCancelamento.CodCancelamento = "1";
  // Prepares the request first, so the cancellation reply is handled on a response that already
  // carries the request's data.
  p.PrepararCancelaNFSe(r);
  r.ArquivoRetorno = Fixture("cancelamento.xml");
  p.TratarRetornoCancelaNFSe(r);
  EXPECT_EQ(r.Erros.Count(), 0);
  const TRetCancelamento& ret = r.RetCancelamento;
  EXPECT_EQ(ret.Situacao, "Cancelado");
  EXPECT_EQ(ret.Sucesso, "true");
  EXPECT_EQ(platform::FormatDateTime("hh:nn", ret.DataHora), "10:05");  // the confirmation's own date wins
  // The request's Id, number and code are read back from the confirmation's Pedido.
  EXPECT_EQ(ret.Pedido.InfID.ID, "Canc_112223330001811234550");
  EXPECT_EQ(ret.Pedido.IdentificacaoNfse.Numero, "50");
  EXPECT_EQ(ret.Pedido.CodigoCancelamento, "1");
  std::string salvo;
  // Looks among the saved files for the one whose path has the request Id followed by
  // "-procCancNFSe".
  for (const auto& arquivo : a.ArquivosSalvos())
    if (arquivo.Caminho.find("Canc_112223330001811234550-procCancNFSe") != std::string::npos) salvo = arquivo.Conteudo;
  ASSERT_FALSE(salvo.empty());
  // The saved document wraps the Pedido under a Cancelamento root in the provider namespace,
  // followed by the confirmation block.
  EXPECT_NE(salvo.find(std::string("<Cancelamento xmlns=\"") + kNsAbrasf1 + "\"><Pedido><InfPedidoCancelamento"),
            std::string::npos)
      << salvo;
  EXPECT_NE(salvo.find("</Pedido><InfConfirmacaoCancelamento>"), std::string::npos) << salvo;

  // Without the confirmation's date: nothing saved, situation empty.
  TNFSeCancelaNFSeResponse semData;
  // Here the DataHora sits directly under Confirmacao, while InfConfirmacaoCancelamento carries
  // only Sucesso. Situacao is expected to stay empty.
  semData.ArquivoRetorno = "<R><RetCancelamento><NfseCancelamento><Confirmacao><DataHora>2024-01-01</DataHora>"
                           "<Pedido><InfPedidoCancelamento Id=\"x\"><IdentificacaoNfse><Numero>1</Numero>"
                           "</IdentificacaoNfse></InfPedidoCancelamento></Pedido><InfConfirmacaoCancelamento>"
                           "<Sucesso>true</Sucesso></InfConfirmacaoCancelamento></Confirmacao></NfseCancelamento>"
                           "</RetCancelamento></R>";
  p.TratarRetornoCancelaNFSe(semData);
  EXPECT_EQ(semData.RetCancelamento.Situacao, "");
  TNFSeCancelaNFSeResponse semConfirmacao;
  semConfirmacao.ArquivoRetorno = "<R><Cancelamento/></R>";
  p.TratarRetornoCancelaNFSe(semConfirmacao);
  // An empty Cancelamento element gives X204, and a reply with no Cancelamento at all gives X209.
  EXPECT_EQ(Linhas(semConfirmacao.Erros), std::vector<std::string>{"X204: Confirmação do Cancelamento não encontrada."});
  TNFSeCancelaNFSeResponse semCancelamento;
  semCancelamento.ArquivoRetorno = "<R/>";
  p.TratarRetornoCancelaNFSe(semCancelamento);
  EXPECT_EQ(Linhas(semCancelamento.Erros), std::vector<std::string>{"X209: Retorno do Cancelamento não encontrado."});
}

// ---- Operations not offered -------------------------------------------------------------------------

TEST(ProvedorABRASFv1, OperacoesNaoOferecidasRecusam) {
  AmbienteAbrasf1 a;
  auto& p = a.Base();
  // Each operation the base does not offer must throw, and must leave the component idle
  // afterwards.
  const std::vector<std::pair<const char*, std::function<void()>>> operacoes = {
      {"GerarToken", [&] { p.GerarToken(); }},          {"EnviarEvento", [&] { p.EnviarEvento(); }},
      {"ConsultarEvento", [&] { p.ConsultarEvento(); }}, {"ConsultarDFe", [&] { p.ConsultarDFe(); }},
      {"ConsultarParam", [&] { p.ConsultarParam(); }},   {"ConsultarSeqRps", [&] { p.ConsultarSeqRps(); }},
      {"ConsultaLinkNFSe", [&] { p.ConsultaLinkNFSe(); }},
  };
  for (const auto& [nome, operacao] : operacoes) {
    try {
      operacao();
      ADD_FAILURE() << nome << " não recusou";
    } catch (const dfe::EVORuDFeException& e) {
      // The message is checked exactly, so each refusal uses the same text.
      EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.") << nome;
    }
    EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle) << nome;
  }
  // Substitution is refused differently: it throws, and it also records X001 on its response.
  TNFSeSubstituiNFSeResponse& s = p.SubstituiNFSeResponse();
  s.InfCancelamento.NumeroNFSe = "50";
  s.InfCancelamento.CodCancelamento = "1";
  EXPECT_THROW(p.SubstituiNFSe(), dfe::EVORuDFeException);
  EXPECT_EQ(Linhas(s.Erros), std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle);
  // None of the refusals sent a request to the web service stub.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace
}  // namespace nfse
