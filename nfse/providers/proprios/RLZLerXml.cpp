/*
 * Reads an RLZ note. Three tables map element names to model fields and their types, and LerCampos
 * fills the model from them. LerXmlNfse applies the note table to the root and sets the Simples
 * flag, status and link. LerServicos then rebuilds the item list, and LerPessoa fills both the
 * provider and the taker from their groups using the single address table.
 */
#include "nfse/providers/proprios/RLZLerXml.h"

#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Filho;
using campos::Texto;
using dfe::TVORuTipoCampo;
using leitura::LerCampos;
using leitura::TTabelaLeitura;

namespace {

using enum TVORuTipoCampo;

// "data" is converted as a date (tcDat).
const TTabelaLeitura<TNFSe> kNotaRLZ{
    {"numero", NFSE_CAMPO(Numero)},
    {"data", NFSE_CAMPO(DataEmissao), TVORuTipoCampo::tcDat},
    {"serie", NFSE_CAMPO(SeriePrestacao)},
    {"codigoverificacao", NFSE_CAMPO(CodigoVerificacao)},
};

// "deducao" goes into DescontoIncondicionado. The quantity is read with six decimals and the money
// fields with two.
const TTabelaLeitura<TItemServicoCollectionItem> kServicoRLZ{
    {"quantidade", NFSE_CAMPO(Quantidade), TVORuTipoCampo::tcDe6},
    {"valor", NFSE_CAMPO(ValorUnitario), tcDe2},
    {"deducao", NFSE_CAMPO(DescontoIncondicionado), tcDe2},
    {"codigoservico", NFSE_CAMPO(ItemListaServico)},
    {"aliquota", NFSE_CAMPO(Aliquota), tcDe2},
    {"inss", NFSE_CAMPO(ValorINSS), tcDe2},
    {"total", NFSE_CAMPO(ValorTotal), tcDe2},
};

// Serves both "prestador" and "tomador". "cidade" carries the municipality code, not its name.
const TTabelaLeitura<TEndereco> kEnderecoRLZ{
    {"endereco", NFSE_CAMPO(Endereco)}, {"numero", NFSE_CAMPO(Numero)}, {"complemento", NFSE_CAMPO(Complemento)},
    {"bairro", NFSE_CAMPO(Bairro)},     {"cep", NFSE_CAMPO(CEP)},       {"cidade", NFSE_CAMPO(CodigoMunicipio)},
    {"uf", NFSE_CAMPO(UF)},
};

}  // namespace

bool TNFSeR_RLZ::LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) {
  TNFSe& n = NFSe();
  LerCampos(ARaiz, n, kNotaRLZ);
  bool ok = false;
  n.OptanteSimplesNacional = Provider().StrToSimNao(ok, Texto(ARaiz, "optantesimples"));
  // Only "Emitida" sets a status; any other value leaves SituacaoNfse as it was.
  if (Texto(ARaiz, "situacao") == "Emitida") n.SituacaoNfse = TStatusNFSe::snNormal;
  n.Link = platform::ReplaceAll(Texto(ARaiz, "url"), "&amp;", "&");
  LerServicos(ARaiz);
  LerPessoa(Filho(ARaiz, "prestador"), n.Prestador.Endereco, n.Prestador.RazaoSocial,
            n.Prestador.IdentificacaoPrestador);
  LerPessoa(Filho(ARaiz, "tomador"), n.Tomador.Endereco, n.Tomador.RazaoSocial, n.Tomador.IdentificacaoTomador);
  return true;
}

void TNFSeR_RLZ::LerServicos(const dfe::TVORuXmlNode* ANota) {
  const dfe::TVORuXmlNode* servicos = Filho(ANota, "servicos");
  // Without a "servicos" group, the items already held are kept.
  if (!servicos) return;
  // The note lists every item: a note read again into a note of the list
  // gets them once.
  NFSe().Servico.ItemServico.Clear();
  for (const dfe::TVORuXmlNode* s : servicos->Childrens().FindAllAnyNs("servico")) {
    TItemServicoCollectionItem& item = NFSe().Servico.ItemServico.New();
    LerCampos(s, item, kServicoRLZ);
    item.Descricao = ComQuebras(Texto(s, "atividade"));
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
  }
}

void TNFSeR_RLZ::LerPessoa(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco, std::string& ARazaoSocial,
                           TIdentificacao& AIdentificacao) {
  // A missing group leaves that person's fields as they were.
  if (!AGrupo) return;
  LerCampos(AGrupo, AEndereco, kEnderecoRLZ);
  std::string uf;
  // A code that is not a number becomes 0 for the lookup. The table's state replaces UF only when
  // the reply gave none.
  AEndereco.xMunicipio = ObterNomeMunicipioUF(platform::StrToIntDef(AEndereco.CodigoMunicipio, 0), uf);
  if (AEndereco.UF.empty()) AEndereco.UF = uf;
  ARazaoSocial = Texto(AGrupo, "nome");
  AIdentificacao.InscricaoMunicipal = Texto(AGrupo, "inscricao");
  AIdentificacao.CpfCnpj = Texto(AGrupo, "cpfcnpj");
}

}  // namespace nfse
