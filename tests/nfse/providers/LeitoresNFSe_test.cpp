// The readers of São Paulo and Barueri on fixture documents: each read is
// checked as a table of fields (name, value read, value expected).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "AmbienteProvedores.h"
#include "platform/Text.h"

namespace providers_LeitoresNFSe_test {

namespace {

using namespace testnfse;
using nfse::TNFSe;

// One checked field. The value read is turned into text so every kind of value compares the same
// way, and nome labels any mismatch.
struct Campo {
  const char* nome;
  std::string lido;
  std::string esperado;
};

// Two decimals, fixed-point: 0.05 prints "0.05" and 2 prints "2.00". Differences below a cent are
// not seen.
std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
// Full date and time, so a date without a time shows as "00:00:00" and a lost time of day is
// caught.
std::string Data(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); }

// Uses EXPECT rather than ASSERT, so every wrong field of a table is reported, not only the first
// one.
void Conferir(const std::vector<Campo>& campos) {
  for (const auto& c : campos) EXPECT_EQ(c.lido, c.esperado) << c.nome;
}

// Reads a text through the configured provider's reader into a new note.
struct Leitura {
  // Owns a component configured for the given municipality, whose provider supplies the reader
  // that LoadFromString uses.
  explicit Leitura(int ibge) : a(ibge) {}
  // Clearing first makes Items(0) the note of this text alone. The returned reference points into
  // the component's list, so each test finishes checking one note before the next Ler clears it.
  const TNFSe& Ler(const std::string& texto) {
    a.nfse.NotasFiscais().Clear();
    a.nfse.NotasFiscais().LoadFromString(texto, false);
    return a.nfse.NotasFiscais().Items(0).NFSe();
  }
  AmbienteProvedores a;
};

TEST(LeitorSaoPaulo, NotaCanceladaCampoACampo) {
  Leitura l(kIbgeSaoPaulo);
  const TNFSe& n = l.Ler(Fixture("saopaulo/nfe-cancelada.xml"));
  const auto& v = n.Servico.Valores;
  Conferir({
      {"tpXML", std::to_string(static_cast<int>(n.tpXML)), std::to_string(static_cast<int>(nfse::TtpXML::txmlNFSe))},
      {"Numero", n.Numero, "4321"},
      {"CodigoVerificacao", n.CodigoVerificacao, "XYZ98765"},
      {"NumeroLote", n.NumeroLote, "55"},
      {"DataEmissao", Data(n.DataEmissao), "2024-02-10 08:15:00"},
      {"DataEmissaoRps", Data(n.DataEmissaoRps), "2024-02-09 00:00:00"},
      {"Competencia", Data(n.Competencia), "2024-02-10 08:15:00"},
      {"SituacaoNfse cancelada", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"DataCancelamento", Data(n.NfseCancelamento.DataHora), "2024-02-20 00:00:00"},
      {"Tributação F", std::to_string(n.TipoTributacaoRPS == nfse::TTipoTributacaoRPS::ttTribforaMun), "1"},
      {"Optante (4 não é 0)", std::to_string(n.OptanteSimplesNacional == nfse::TnfseSimNao::snSim), "1"},
      {"ItemListaServico 7", n.Servico.ItemListaServico, "007.01"},
      {"Discriminacao", n.Servico.Discriminacao, "Consultoria\r\nMarço de 2024"},
      {"ISSRetido False é retido", std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"ValorServicos", Num(v.ValorServicos), "1000.00"},
      {"BaseCalculo", Num(v.BaseCalculo), "1000.00"},
      {"Aliquota x100", Num(v.Aliquota), "2.00"},
      {"ValorIss", Num(v.ValorIss), "20.00"},
      {"RetencoesFederais", Num(v.RetencoesFederais), "61.50"},
      {"ValorLiquidoNfse", Num(v.ValorLiquidoNfse), "938.50"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "1000.00"},
      {"ValoresNfse.Aliquota", Num(n.ValoresNfse.Aliquota), "2.00"},
      {"Prestador.RazaoSocial", n.Prestador.RazaoSocial, "Maria Prestadora"},
      {"Prestador.Email", n.Prestador.Contato.Email, "maria@exemplo.com.br"},
      {"Prestador CPF", n.Prestador.IdentificacaoPrestador.CpfCnpj, "12345678909"},
      // ChaveRPS without InscricaoPrestador empties what ChaveNFe gave.
      {"InscricaoMunicipal", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, ""},
      {"Rps.Numero", n.IdentificacaoRps.Numero, "0042"},
      {"Rps.Serie", n.IdentificacaoRps.Serie, "B"},
      {"Prestador.Endereco", n.Prestador.Endereco.Endereco, "Avenida Paulista"},
      {"Prestador.Complemento", n.Prestador.Endereco.Complemento, "cj 12"},
      {"Prestador.xMunicipio", n.Prestador.Endereco.xMunicipio, "São Paulo"},
      {"Prestador.UF da tabela", n.Prestador.Endereco.UF, "SP"},
      {"Tomador CNPJ", n.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181"},
      {"Tomador.xMunicipio", n.Tomador.Endereco.xMunicipio, "Campinas"},
      {"Tomador.Email", n.Tomador.Contato.Email, "fiscal@teste.com.br"},
      {"Incidência: tomador (F)", std::to_string(n.Servico.MunicipioIncidencia), "3509502"},
      {"CodigoMunicipio", n.Servico.CodigoMunicipio, "3509502"},
      {"Encapsulamento", n.ConstrucaoCivil.nNumeroEncapsulamento, "998877"},
      {"ValorTotalRecebido", Num(n.Servico.ValorTotalRecebido), "950.00"},
  });
  // Only checks that a reception time was set; its exact value is not fixed by the fixture.
  EXPECT_GT(n.dhRecebimento, 0);
}

TEST(LeitorSaoPaulo, NotaDaConsultaERps) {
  Leitura l(kIbgeSaoPaulo);
  const std::string pagina = Fixture("saopaulo/retorno-pagina1.xml");
  // Cuts the first NFe element out of the consult page: from "<NFe" through "</NFe>", whose 6
  // characters are why the length is f + 6 − i.
  const auto i = pagina.find("<NFe"), f = pagina.find("</NFe>");
  // A note taken from a consult page gets the same conversions as a standalone note: 02919 becomes
  // "029.19" and 0.05 becomes 5.00.
  const TNFSe& n = l.Ler(pagina.substr(i, f + 6 - i));
  Conferir({
      {"Numero", n.Numero, "101"},
      {"Situação normal", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snNormal), "1"},
      {"ItemListaServico 02919", n.Servico.ItemListaServico, "029.19"},
      {"ISS não retido", std::to_string(n.Servico.Valores.IssRetido == nfse::TnfseSituacaoTributaria::stNormal), "1"},
      {"Aliquota 0.05", Num(n.Servico.Valores.Aliquota), "5.00"},
      {"Razão com &", n.Prestador.RazaoSocial, "Oficina São João & Filhos"},
      {"Incidência: prestador (T)", std::to_string(n.Servico.MunicipioIncidencia), "3550308"},
      {"CodigoMunicipio do prestador", n.Servico.CodigoMunicipio, "3550308"},
      {"Discriminacao", n.Servico.Discriminacao, "Manutenção\r\nPeças"},
      {"InfID", n.InfID.ID, "7A"},
  });

  // The RPS keeps its raw values, unlike the notes above: "02919" stays as it is and the rate
  // stays 0.05. With no ISSRetido element it reads as not retained.
  const TNFSe& r = l.Ler(Fixture("saopaulo/rps.xml"));
  Conferir({
      {"tpXML", std::to_string(static_cast<int>(r.tpXML)), std::to_string(static_cast<int>(nfse::TtpXML::txmlRPS))},
      {"Assinatura", r.Assinatura, "YXNzaW5hdHVyYQ=="},
      {"TributacaoRPS F", std::to_string(r.TipoTributacaoRPS == nfse::TTipoTributacaoRPS::ttTribforaMun), "1"},
      {"DataEmissao", Data(r.DataEmissao), "2024-03-01 00:00:00"},
      {"StatusRps normal", std::to_string(r.StatusRps == nfse::TStatusRPS::srNormal), "1"},
      {"Rps.Numero", r.IdentificacaoRps.Numero, "15"},
      {"ItemListaServico sem mudança", r.Servico.ItemListaServico, "02919"},
      {"Aliquota como lida", Num(r.Servico.Valores.Aliquota), "0.05"},
      {"ISS sem ISSRetido: normal", std::to_string(r.Servico.Valores.IssRetido == nfse::TnfseSituacaoTributaria::stNormal), "1"},
      {"ValorDeducoes", Num(r.Servico.Valores.ValorDeducoes), "20.00"},
      {"Tomador CPF", r.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909"},
      {"Tomador.IM", r.Tomador.IdentificacaoTomador.InscricaoMunicipal, "1234567"},
      {"Intermediário", r.Intermediario.Identificacao.CpfCnpj, "44555666000177"},
      {"Intermediário retém", std::to_string(r.Intermediario.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"Carga", Num(r.ValorCargaTributaria), "75.50"},
      {"Fonte", r.Servico.FonteCargaTributaria, "IBPT"},
      {"Incidência", std::to_string(r.Servico.MunicipioIncidencia), "3550308"},
      {"CEI", r.ConstrucaoCivil.nCei, "123456789012"},
      {"Matrícula", r.ConstrucaoCivil.nMatri, "MAT-1"},
      {"Discriminacao", r.Servico.Discriminacao, "Linha 1\r\nLinha 2"},
  });
}

// Neither an empty text nor a truncated note yields a note; both throw.
TEST(LeitorSaoPaulo, TextosQueNaoSaoNotas) {
  Leitura l(kIbgeSaoPaulo);
  // An empty string must throw, not leave an empty note.
  EXPECT_ANY_THROW(l.a.nfse.NotasFiscais().LoadFromString("", false));
  EXPECT_ANY_THROW(l.a.nfse.NotasFiscais().LoadFromString("<NFe><ChaveNFe>", false));
}

}  // namespace

namespace {

TEST(LeitorBarueri, NotasDoRetornoCampoACampo) {
  Leitura l(kIbgeBarueri);
  const std::string retorno = Fixture("barueri/retorno-duas-notas.xml");
  // Returns the (n+1)-th CompNfe element. Each find starts one past the previous hit, so comp(1)
  // finds the first at or after 0 and then the next one after it. The end adds 10, the length of
  // "</CompNfe>".
  auto comp = [&retorno](std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k <= n; ++k) i = retorno.find("<CompNfe>", k == 0 ? 0 : i + 1);
    return retorno.substr(i, retorno.find("</CompNfe>", i) + 10 - i);
  };
  // Amounts of the first note: 1500 of services, ISS 37.50 at 2.5%, and 92.25 of federal
  // retentions, giving 1500 − 92.25 − 37.50 = 1370.25 net. The rate and ISS come from ValoresNfe.
  const TNFSe& n = l.Ler(comp(0));
  const auto& v = n.Servico.Valores;
  Conferir({
      {"tpXML", std::to_string(static_cast<int>(n.tpXML)), std::to_string(static_cast<int>(nfse::TtpXML::txmlNFSe))},
      {"Numero", n.Numero, "5001"},
      {"Serie", n.SeriePrestacao, "E"},
      {"CodigoVerificacao", n.CodigoVerificacao, "QWERTY12"},
      {"DataEmissao", Data(n.DataEmissao), "2024-03-05 14:30:15"},
      {"Prestador", n.Prestador.RazaoSocial, "Serviços Barueri Ltda"},
      {"Prestador.IM", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "1234567"},
      {"Prestador CNPJ", n.Prestador.IdentificacaoPrestador.CpfCnpj, "33444555000166"},
      {"Prestador cidade", n.Prestador.Endereco.xMunicipio, "Barueri"},
      {"Competencia", Data(n.Competencia), "2024-03-01 00:00:00"},
      {"DataEmissaoRps", Data(n.DataEmissaoRps), "2024-03-04 09:00:00"},
      {"Rps", n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "42/A"},
      {"CodigoServico", n.Servico.CodigoMunicipio, "0701"},
      {"Descricao", n.Servico.Descricao, "Limpeza\r\nConservação"},
      {"Discriminacao", n.Servico.Discriminacao, "Serviço mensal\r\nMarço"},
      {"Observação", n.InformacoesComplementares, "Tributado em Barueri"},
      {"ISS retido (1)", std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"ValorServicos", Num(v.ValorServicos), "1500.00"},
      {"RetencoesFederais", Num(v.RetencoesFederais), "92.25"},
      {"ValTotTributos", Num(v.ValorTotalTributos), "122.25"},
      {"Aliquota de ValoresNfe", Num(v.Aliquota), "2.50"},
      {"ValorIss de ValoresNfe", Num(v.ValorIss), "37.50"},
      {"ValorLiquido", Num(v.ValorLiquidoNfse), "1370.25"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "1500.00"},
      {"FormaPagamento", std::to_string(n.FormaPagamento), "2"},
      {"Parcela", n.CondicaoPagamento.Parcelas.Count() ? n.CondicaoPagamento.Parcelas.Items(0).Parcela : "", "F-10"},
      {"Tomador", n.Tomador.RazaoSocial, "Empresa Teste Ltda"},
      {"Tomador CNPJ", n.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181"},
      {"Tomador e-mail", n.Tomador.Contato.Email, "fiscal@teste.com.br"},
      {"Tomador complemento", n.Tomador.Endereco.Complemento, "Sala 2"},
      {"Tomador cidade", n.Tomador.Endereco.xMunicipio, "São Paulo"},
      {"Situação normal", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snNormal), "1"},
  });

  // The second note covers the fallbacks: a service without ServicoPrestado, values on the service
  // itself, a CPF when the CNPJ is empty, and a cancellation with its date and reason.
  const TNFSe& c = l.Ler(comp(1));
  Conferir({
      {"Numero", c.Numero, "5002"},
      {"Servico sem ServicoPrestado", c.Servico.Discriminacao, "Reparo"},
      {"Valores no próprio serviço", Num(c.Servico.Valores.ValorServicos), "200.00"},
      {"Tomador CPF quando CNPJ vazio", c.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909"},
      {"Cancelada", std::to_string(c.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"Cancelamento.Sucesso", std::to_string(c.NfseCancelamento.Sucesso), "1"},
      {"DataCancelamento", Data(c.NfseCancelamento.DataHora), "2024-03-08 10:11:12"},
      {"Motivo", c.MotivoCancelamento, "Emitida em duplicidade"},
  });
}

// A note element that carries its namespace is XML all the same, never
// taken for the positional file.
TEST(LeitorBarueri, NotaComNamespaceELidaComoXml) {
  Leitura l(kIbgeBarueri);
  // The default namespace on CompNfe must not stop the XML path from reading number and
  // verification code.
  const TNFSe& n = l.Ler("<CompNfe xmlns=\"http://www.barueri.sp.gov.br/nfe\"><Nfe><InfNFe><NumeroNfe>321</NumeroNfe>"
                         "<CodigoVerificacao>ZX9</CodigoVerificacao></InfNFe></Nfe></CompNfe>");
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "ZX9");
}

// A document with another root and two notes. Only the first note, 900, is read, and an empty
// DataCancelamento leaves it normal, not cancelled.
TEST(LeitorBarueri, DocumentoPublicadoPelaPrefeitura) {
  Leitura l(kIbgeBarueri);
  const TNFSe& n = l.Ler(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ConsultarNfeServPrestadoResposta><ListaNfeServPrestado>"
      "<CompNfeServPrestado><NfeServPrestado><InfNfeServPrestado><NumeroNfe>900</NumeroNfe><CancelamentoNFe>"
      "<DataCancelamento></DataCancelamento></CancelamentoNFe></InfNfeServPrestado></NfeServPrestado>"
      "</CompNfeServPrestado><CompNfeServPrestado><NfeServPrestado><InfNfeServPrestado><NumeroNfe>901</NumeroNfe>"
      "</InfNfeServPrestado></NfeServPrestado></CompNfeServPrestado></ListaNfeServPrestado>"
      "</ConsultarNfeServPrestadoResposta>");
  EXPECT_EQ(n.Numero, "900");  // only the first note of the document
  EXPECT_EQ(n.SituacaoNfse, nfse::TStatusNFSe::snNormal);
  EXPECT_FALSE(n.NfseCancelamento.Sucesso);
}

// Both notes of the positional file land in one note, so fields come from the last record and the
// items accumulate.
TEST(LeitorBarueri, ArquivoPosicionalComDuasNotas) {
  Leitura l(kIbgeBarueri);
  const TNFSe& n = l.Ler(Fixture("barueri/arquivo-retorno-duas-notas.txt"));
  // Exactly two items are expected, one per item record of the file.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i1 = n.Servico.ItemServico.Items(0);
  const auto& i2 = n.Servico.ItemServico.Items(1);
  // The second type-2 record overwrote the fields of the first.
  Conferir({
      {"tpXML", std::to_string(static_cast<int>(n.tpXML)), std::to_string(static_cast<int>(nfse::TtpXML::txmlNFSe))},
      {"IM do cabeçalho", n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "1234567"},
      {"Numero", n.Numero, "000124"},
      {"DataEmissao sem hora", Data(n.DataEmissao), "2024-03-06 00:00:00"},
      {"CodigoVerificacao", n.CodigoVerificacao, "WXYZ5678"},
      {"Rps", n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "0000000043/A"},
      {"Tributação 2", std::to_string(n.TipoTributacaoRPS == nfse::TTipoTributacaoRPS::ttTribforaMun), "1"},
      {"ISS não retido", std::to_string(n.Servico.Valores.IssRetido == nfse::TnfseSituacaoTributaria::stNormal), "1"},
      {"Cancelada", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"DataCancelamento", Data(n.NfseCancelamento.DataHora), "2024-03-10 00:00:00"},
      {"Tomador CPF", n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909"},
      {"Tomador com acento", n.Tomador.RazaoSocial, "João Tomador"},
      {"Tomador rua", n.Tomador.Endereco.Endereco, "Av. Brasil"},
      {"Tomador cidade", n.Tomador.Endereco.xMunicipio, "Osasco"},
      {"Tomador CEP", n.Tomador.Endereco.CEP, "06010000"},
      {"Tomador país", n.Tomador.Endereco.xPais, "Brasil"},
      {"Tomador e-mail", n.Tomador.Contato.Email, "joao@exemplo.com.br"},
      {"Discriminacao", n.Servico.Discriminacao, "Serviço cancelado"},
      {"Item 1 quantidade", Num(i1.Quantidade), "2.00"},
      {"Item 1 descrição", i1.Descricao, "Troca de óleo"},
      {"Item 1 código", i1.CodServ, "0701"},
      {"Item 1 unitário", Num(i1.ValorUnitario), "50.00"},
      {"Item 1 alíquota", Num(i1.Aliquota), "2.00"},
      {"Item 1 total (VN)", Num(i1.ValorTotal), "123.45"},
      {"Item 1 PIS", Num(i1.ValorPIS), "6.50"},
      {"PIS da nota", Num(n.Servico.Valores.ValorPis), "6.50"},
      {"Item 2 quantidade não numérica", Num(i2.Quantidade), "1.00"},
      {"Item 2 total", Num(i2.ValorTotal), "100.00"},
      {"Item 2 alíquota", Num(i2.Aliquota), "5.00"},
      {"Serviço do último item", n.Servico.CodigoMunicipio, "0702"},
  });

  // The first note of the file alone, with its time of emission.
  const std::string texto = Fixture("barueri/arquivo-retorno-duas-notas.txt");
  // Splits on CRLF and keeps the first two lines, each with its CRLF again, so the text holds only
  // the first note. That note keeps its number 000123, its time of emission and the file
  // identification as the RPS number.
  const auto linhas = platform::SplitString(texto, "\r\n");
  const TNFSe& p = l.Ler(linhas[0] + "\r\n" + linhas[1] + "\r\n");
  Conferir({
      {"Numero", p.Numero, "000123"},
      {"DataEmissao com hora", Data(p.DataEmissao), "2024-03-05 14:30:15"},
      {"Identificação do arquivo", p.IdentificacaoRps.Numero, "0000000042"},
      {"ISS retido", std::to_string(p.Servico.Valores.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"Discriminacao", p.Servico.Discriminacao, "Manutenção\r\nPeças trocadas"},
      {"Tomador", p.Tomador.RazaoSocial, "Empresa Teste Ltda"},
      {"Complemento", p.Tomador.Endereco.Complemento, "Sala 2"},
  });
}

}  // namespace

}  // namespace providers_LeitoresNFSe_test
