/*
 * Builds one fully filled note and appends it to the component's list, for the sweeps to issue.
 * The fields are filled in a fixed order: RPS, dates, service with its single item, values,
 * provider, then taker. Every free-text field shares kTextoLivre. The per-class overrides run
 * last, so they replace the common values just set.
 */
#include "NotaCompleta.h"

#include "nfse/support/TextosLivres.h"
#include "platform/DateTime.h"

namespace testnfse {

void NotaCompleta(nfse::TVORuNFSe& n, int AOrdem, const std::string& AClasse) {
  const std::string& texto = kTextoLivre;
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  // The RPS number is 10 plus the order, so order 0 gives "10" and order 3 gives "13". Distinct
  // orders in one list therefore never share an RPS number.
  nota.IdentificacaoRps.Numero = std::to_string(10 + AOrdem);
  nota.IdentificacaoRps.Serie = "NF";
  nota.IdentificacaoRps.Tipo = nfse::TTipoRPS::trRPS;
  nota.SeriePrestacao = "99";
  // The note and its RPS get the same issue moment. The competence is the first day of that month.
  nota.DataEmissao = nota.DataEmissaoRps = platform::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
  nota.Competencia = platform::EncodeDate(2024, 3, 1);
  nota.OptanteSimplesNacional = nfse::TnfseSimNao::snNao;
  nota.IncentivadorCultural = nfse::TnfseSimNao::snNao;
  nota.OutrasInformacoes = texto;
  nfse::TDadosServico& s = nota.Servico;
  s.ItemListaServico = "07.02";
  s.CodigoCnae = "4120400";
  s.CodigoTributacaoMunicipio = "070201";
  s.Discriminacao = texto;
  s.CodigoMunicipio = "3550308";
  s.CodigoPais = 1058;
  s.MunicipioIncidencia = 3550308;
  // The values agree with each other: ISS 50 is the base of 1000 at rate 5, and nothing is
  // withheld, so the net value equals the service value.
  s.Valores.ValorServicos = 1000;
  s.Valores.BaseCalculo = 1000;
  s.Valores.Aliquota = 5;
  s.Valores.ValorIss = 50;
  s.Valores.ValorLiquidoNfse = 1000;
  nfse::TItemServicoCollectionItem& item = s.ItemServico.New();
  item.Descricao = texto;
  item.ItemListaServico = "07.02";
  item.CodigoCnae = "4120400";
  item.Quantidade = 1;
  // The single item repeats the note's figures (quantity 1 × 1000, ISS 50), so item and note
  // totals match.
  item.ValorUnitario = item.ValorTotal = item.BaseCalculo = 1000;
  item.Aliquota = 5;
  item.ValorISS = 50;
  nfse::TDadosPrestador& p = nota.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  p.IdentificacaoPrestador.InscricaoMunicipal = "12345678";
  p.RazaoSocial = p.NomeFantasia = texto;
  p.Endereco.Endereco = "Rua B";
  p.Endereco.Numero = "100";
  p.Endereco.Bairro = "Centro";
  p.Endereco.CodigoMunicipio = "3550308";
  p.Endereco.UF = "SP";
  p.Endereco.CEP = "01002000";
  p.Contato.Telefone = "1133335555";
  p.Contato.Email = "empresa@exemplo.com.br";
  nfse::TDadosTomador& t = nota.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "33444555000166";
  t.IdentificacaoTomador.InscricaoMunicipal = "87654321";
  t.RazaoSocial = texto;
  t.Endereco.Endereco = "Rua A";
  t.Endereco.Numero = "1";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "3550308";
  t.Endereco.xMunicipio = "São Paulo";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "01001000";
  t.Endereco.CodigoPais = 1058;
  t.Endereco.xPais = "Brasil";
  t.Contato.Telefone = "1133334444";
  t.Contato.Email = "tomador@exemplo.com.br";
  // The layouts whose fields take values of another form than the common
  // note's: the DSF family's activity code has nine digits, the national
  // layout's municipal tax code three.
  if (AClasse == "TVORuNFSeProviderISSDSF") s.CodigoCnae = "412040000";
  // The match is on the exact class name, so any other name, subclasses included, keeps the common
  // values.
  if (AClasse == "TVORuNFSeProviderPadraoNacional") s.CodigoTributacaoMunicipio = "001";
}

}  // namespace testnfse
