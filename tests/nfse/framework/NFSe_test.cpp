/*
 * Checks the TNFSe model: its values right after construction, what Clear resets and what it
 * keeps, and how its item lists behave. The lists are checked for indexing, bounds, address
 * stability while growing and deep copies. NotaPreenchida fills both the fields Clear must reset
 * and those it must keep, and ClearRestauraSoOsCamposDaNota compares each one. The last tests
 * cover TIdentificacao's CNPJ accessors and LinkNFSe, which fills the markers of a URL template
 * from the note and writes the values it derived back into the parameter object.
 */
#include "nfse/framework/NFSe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace nfse {
namespace {

// A date of 0 means no date is set.
TEST(NFSe, ValoresDeConstrucao) {
  const TNFSe nota;
  EXPECT_EQ(nota.NaturezaOperacao, TnfseNaturezaOperacao::no1);
  EXPECT_EQ(nota.OptanteSimplesNacional, TnfseSimNao::snNao);
  EXPECT_EQ(nota.EmpreitadaGlobal, TEmpreitadaGlobal::EgOutros);
  EXPECT_EQ(nota.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(nota.Servico.LocalPrestacao, TLocalPrestacao::lpMunicipio);
  EXPECT_FALSE(nota.Servico.PrestadoEmViasPublicas);
  EXPECT_EQ(nota.Tomador.TomadorExterior, TnfseSimNao::snNao);
  EXPECT_EQ(nota.DataEmissao, 0);
  EXPECT_EQ(nota.Servico.ItemServico.Count(), 0);
  // Every group exists from construction on, empty.
  EXPECT_EQ(nota.infNFSe.IBSCBS.CompGov.indCompGov, TindCompGov::icgNenhum);
  EXPECT_EQ(nota.infNFSe.IBSCBS.CompGov.pRedutor, 0);
  EXPECT_EQ(nota.IBSCBS.valores.trib.gIBSCBS.cstIBSCBS, dfe::TCSTIBSCBS::cstNenhum);
  EXPECT_EQ(nota.Servico.Valores.tribMun.tpImunidade, TtpImunidade::timNenhum);
  EXPECT_TRUE(nota.infNFSe.emit.RazaoSocial.empty());
  TNFSe outra;
  // A new service item starts with the unit "UN".
  EXPECT_EQ(outra.Servico.ItemServico.New().Unidade, "UN");
}

// The note is returned by value, so each test gets its own copy.
TNFSe NotaPreenchida() {
  TNFSe nota;
  nota.NomeArq = "a.xml";
  nota.Numero = "45";
  nota.CodigoVerificacao = "AB-12";
  nota.NfseSubstituida = "1";
  nota.NfseSubstituidora = "2";
  nota.OutrasInformacoes = "info";
  nota.InformacoesComplementares = "compl";
  nota.ModeloNFSe = "56";
  nota.verAplic = "1.0";
  nota.IdentificacaoRps.Numero = "10";
  nota.IdentificacaoRps.Serie = "A";
  nota.IdentificacaoRps.Tipo = TTipoRPS::trCupom;
  // The braces fill Numero, Serie and Tipo, in that order.
  nota.RpsSubstituido = {"9", "B", TTipoRPS::trNFConjugada};
  nota.DataEmissao = platform::EncodeDate(2025, 3, 5);
  nota.Competencia = nota.DataEmissao;
  nota.ValorCredito = 3;
  nota.NfseCancelamento.DataHora = nota.DataEmissao;
  nota.NfseCancelamento.Sucesso = true;
  nota.NaturezaOperacao = TnfseNaturezaOperacao::no52;
  nota.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retImune;
  // The chained assignment sets all three flags to snSim.
  nota.OptanteSimplesNacional = nota.OptanteMEISimei = nota.IncentivadorCultural = TnfseSimNao::snSim;
  nota.StatusRps = TStatusRPS::srCancelado;
  nota.SituacaoNfse = TStatusNFSe::snCancelado;
  nota.TipoEmissao = TTipoEmissao::teContigenciaNFSe;
  nota.EmpreitadaGlobal = TEmpreitadaGlobal::EgConstrucaoCivil;
  nota.Canhoto = TnfseCanhoto::tcRodape;
  nota.LogradouroLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpPrestador;
  nota.OptanteSN = TOptanteSN::osnOptanteMEI;
  nota.RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisSN;
  nota.Servico.ItemServico.New().Descricao = "item";
  nota.Servico.Deducao.Add();
  nota.CondicaoPagamento.Parcelas.New();
  nota.Quartos.New();
  nota.email.New().emailCC = "a@b.c";
  nota.Despesa.New();
  nota.Genericos.New();
  nota.Servico.Imposto.New();
  nota.Servico.Valores.DocDeducao.New();
  nota.Servico.Valores.ValorServicos = 100;
  nota.Prestador.RazaoSocial = "Prestador";
  nota.Tomador.RazaoSocial = "Tomador";
  nota.infNFSe.ID = "NFS123";
  nota.SeriePrestacao = "99";
  nota.ChaveAcesso = "chave";
  return nota;
}

// Clear empties the note's texts and its own lists and puts its enums back to their construction
// values; IdentificacaoRps.Tipo goes back to trRPS while its number and series stay.
TEST(NFSe, ClearRestauraSoOsCamposDaNota) {
  TNFSe nota = NotaPreenchida();
  nota.Clear();
  // Pointers to the eleven text fields let one check cover them all.
  for (const std::string* texto :
       {&nota.NomeArq, &nota.Numero, &nota.CodigoVerificacao, &nota.NfseSubstituida, &nota.NfseSubstituidora,
        &nota.OutrasInformacoes, &nota.InformacoesComplementares, &nota.ModeloNFSe, &nota.verAplic,
        &nota.RpsSubstituido.Numero, &nota.RpsSubstituido.Serie})
    EXPECT_TRUE(texto->empty());
  EXPECT_EQ(nota.IdentificacaoRps.Tipo, TTipoRPS::trRPS);
  EXPECT_EQ(nota.RpsSubstituido.Tipo, TTipoRPS::trRPS);
  EXPECT_EQ(nota.DataEmissao, 0);
  EXPECT_EQ(nota.Competencia, 0);
  EXPECT_EQ(nota.ValorCredito, 0);
  EXPECT_EQ(nota.NfseCancelamento.DataHora, 0);
  EXPECT_EQ(nota.NaturezaOperacao, TnfseNaturezaOperacao::no1);
  // RegimeEspecialTributacao ends at retNenhum and LogradouroLocalPrestacaoServico at llpTomador,
  // matching what the test expects after Clear.
  EXPECT_EQ(nota.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_EQ(nota.OptanteSimplesNacional, TnfseSimNao::snNao);
  EXPECT_EQ(nota.OptanteMEISimei, TnfseSimNao::snNao);
  EXPECT_EQ(nota.IncentivadorCultural, TnfseSimNao::snNao);
  EXPECT_EQ(nota.StatusRps, TStatusRPS::srNormal);
  EXPECT_EQ(nota.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(nota.TipoEmissao, TTipoEmissao::teNormalNFSe);
  EXPECT_EQ(nota.EmpreitadaGlobal, TEmpreitadaGlobal::EgOutros);
  EXPECT_EQ(nota.Canhoto, TnfseCanhoto::tcNenhum);
  EXPECT_EQ(nota.LogradouroLocalPrestacaoServico, TLogradouroLocalPrestacaoServico::llpTomador);
  EXPECT_EQ(nota.OptanteSN, TOptanteSN::osnNaoOptante);
  EXPECT_EQ(nota.RegimeApuracaoSN, TRegimeApuracaoSN::raFederaisMunicipalpeloSN);
  EXPECT_EQ(nota.Servico.ItemServico.Count(), 0);
  EXPECT_EQ(nota.Servico.Deducao.Count(), 0);
  EXPECT_EQ(nota.CondicaoPagamento.Parcelas.Count(), 0);
  EXPECT_EQ(nota.Quartos.Count(), 0);
  EXPECT_EQ(nota.email.Count(), 0);
  EXPECT_EQ(nota.Despesa.Count(), 0);
  EXPECT_EQ(nota.Genericos.Count(), 0);

  // Kept: the RPS number and series, the parties, the values and the other
  // lists and groups.
  EXPECT_EQ(nota.IdentificacaoRps.Numero, "10");
  EXPECT_EQ(nota.IdentificacaoRps.Serie, "A");
  EXPECT_EQ(nota.Prestador.RazaoSocial, "Prestador");
  EXPECT_EQ(nota.Tomador.RazaoSocial, "Tomador");
  EXPECT_EQ(nota.Servico.Valores.ValorServicos, 100);
  // Imposto and DocDeducao keep their one item, while ItemServico and the other lists above are
  // emptied.
  EXPECT_EQ(nota.Servico.Imposto.Count(), 1);
  EXPECT_EQ(nota.Servico.Valores.DocDeducao.Count(), 1);
  EXPECT_EQ(nota.infNFSe.ID, "NFS123");
  EXPECT_TRUE(nota.NfseCancelamento.Sucesso);
  EXPECT_EQ(nota.SeriePrestacao, "99");
  EXPECT_EQ(nota.ChaveAcesso, "chave");
}

TEST(NFSe, ListasDoModelo) {
  TNFSe nota;
  auto& itens = nota.Servico.ItemServico;
  itens.New().Descricao = "a";
  itens.Add().Descricao = "b";
  auto c = std::make_unique<TItemServicoCollectionItem>();
  c->Descricao = "c";
  // Adding an owned item returns its index: 2, since it is the third item.
  EXPECT_EQ(itens.Add(std::move(c)), 2);
  EXPECT_EQ(itens.Count(), 3);
  EXPECT_EQ(itens.Items(1).Descricao, "b");
  EXPECT_EQ(itens[2].Descricao, "c");
  auto d = std::make_unique<TItemServicoCollectionItem>();
  d->Descricao = "d";
  // SetItems replaces the item at an index with the one it is given.
  itens.SetItems(0, std::move(d));
  EXPECT_EQ(itens[0].Descricao, "d");
  // Items checks bounds on both sides and throws EVORuException.
  EXPECT_THROW(itens.Items(3), EVORuException);
  EXPECT_THROW(itens.Items(-1), EVORuException);
  // Items keep their address while the list grows.
  TItemServicoCollectionItem* primeiro = &itens[0];
  for (int i = 0; i < 100; ++i) itens.New();
  EXPECT_EQ(primeiro, &itens[0]);

  // A copied note owns copies of the items.
  TNFSe copia = nota;
  copia.Servico.ItemServico[0].Descricao = "mudou";
  EXPECT_EQ(nota.Servico.ItemServico[0].Descricao, "d");
  EXPECT_EQ(copia.Servico.ItemServico.Count(), 103);
}

// Cnpj() reads CpfCnpj back exactly as stored, with no padding or check ("1").
TEST(NFSe, CnpjENomeDoCpfCnpj) {
  TIdentificacao id;
  id.SetCnpj("12345678000195");
  EXPECT_EQ(id.CpfCnpj, "12345678000195");
  id.CpfCnpj = "1";
  EXPECT_EQ(id.Cnpj(), "1");
}

TEST(NFSe, LinkNFSeSubstituiOsMarcadores) {
  TNFSe nota;
  nota.Numero = "45";
  nota.CodigoVerificacao = "AB-12.x";
  nota.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123";
  nota.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678000195";
  nota.Servico.Valores.ValorServicos = 100;
  nota.Servico.Valores.ValorLiquidoNfse = 95.5;
  nota.ChaveAcesso = "CH";
  nota.infNFSe.ID = "NFS1";
  nota.DataEmissao = platform::EncodeDateTime(2025, 3, 5, 14, 30, 0);

  // Without parameters, the link is empty.
  EXPECT_EQ(nota.LinkNFSe(nullptr), "");

  TLinkNFSeParam p;
  p.ProLinkURL = "https://p/x?ccm=%InscMunic%&nf=%NumeroNFSe%&cod=%CodVerif%";
  p.HomLinkURL = "https://h/x?nf=%NumeroNFSe%";
  // With Ambiente left at its default, ProLinkURL is used. %CodVerif% keeps the "-" and "."
  EXPECT_EQ(nota.LinkNFSe(&p), "https://p/x?ccm=123&nf=45&cod=AB-12.x");
  // The empty parameters were filled in the object itself; the service value
  // is the net value, written with the decimal comma.
  EXPECT_EQ(p.NumNFSe, "45");
  EXPECT_EQ(p.ValorServico, "95,5");
  EXPECT_EQ(p.CNPJ, "12345678000195");
  EXPECT_EQ(p.ID, "NFS1");
  // xMunicipio is not filled from the note and stays empty.
  EXPECT_EQ(p.xMunicipio, "");

  // Ambiente 1 switches to HomLinkURL.
  p.Ambiente = 1;
  EXPECT_EQ(nota.LinkNFSe(&p), "https://h/x?nf=45");

  TLinkNFSeParam q;
  q.xMunicipio = "Sao Jose dos Campos";
  q.ProLinkURL =
      "%CodVerifSoAlfanum%|%ValorServico%|%ChaveAcesso%|%Cnpj%|%CnpjComMascara%|%xMunicipio%|%ID%|"
      "%DataEmissao:yyyy-mm-dd%|%DataEmissao:yyyy-mm-dd%|%DataEmissao:%";
  // "Sao Jose dos Campos" becomes "saojosedoscampos", lowercase without spaces.
  // %CodVerifSoAlfanum% drops "-" and ".", giving "AB12x". A 14-digit CNPJ is masked as
  // 12.345.678/0001-95. Both yyyy-mm-dd markers are replaced, but the empty-format marker that
  // follows stays as written.
  EXPECT_EQ(nota.LinkNFSe(&q),
            "AB12x|95,5|CH|12345678000195|12.345.678/0001-95|saojosedoscampos|NFS1|2025-03-05|2025-03-05|"
            "%DataEmissao:%");
  TLinkNFSeParam r;
  r.ProLinkURL = "d=%DataEmissao:%&c=%CnpjComMascara%";
  r.CNPJ = "12345678901";
  // Alone, the empty-format date marker becomes 05/03/2025. An 11-digit number is masked as a CPF.
  EXPECT_EQ(nota.LinkNFSe(&r), "d=05/03/2025&c=123.456.789-01");
  TLinkNFSeParam s;
  s.ProLinkURL = "sem marcadores %DataEmissao:yyyy";
  // A marker with no closing "%" is left untouched.
  EXPECT_EQ(nota.LinkNFSe(&s), "sem marcadores %DataEmissao:yyyy");
  TLinkNFSeParam t;
  t.ProLinkURL = "%CnpjComMascara%";
  t.CNPJ = "123";  // short: a CPF padded with zeros
  // "123" is padded to 00000000123 and then masked as 000.000.001-23.
  EXPECT_EQ(nota.LinkNFSe(&t), "000.000.001-23");
}

}  // namespace
}  // namespace nfse
