// The readers of São Paulo and Barueri on fixture documents: each read is
// checked as a table of fields (name, value read, value expected).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "AmbienteProvedores.h"

namespace {

using namespace testnfse;
using nfse::TNFSe;

struct Campo {
  const char* nome;
  std::string lido;
  std::string esperado;
};

std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
std::string Data(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); }

void Conferir(const std::vector<Campo>& campos) {
  for (const auto& c : campos) EXPECT_EQ(c.lido, c.esperado) << c.nome;
}

// Reads a text through the configured provider's reader into a new note.
struct Leitura {
  explicit Leitura(int ibge) : a(ibge) {}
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
  EXPECT_GT(n.dhRecebimento, 0);
}

TEST(LeitorSaoPaulo, NotaDaConsultaERps) {
  Leitura l(kIbgeSaoPaulo);
  const std::string pagina = Fixture("saopaulo/retorno-pagina1.xml");
  const auto i = pagina.find("<NFe"), f = pagina.find("</NFe>");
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

  const TNFSe& r = l.Ler(Fixture("saopaulo/rps.xml"));
  Conferir({
      {"tpXML", std::to_string(static_cast<int>(r.tpXML)), std::to_string(static_cast<int>(nfse::TtpXML::txmlRPS))},
      {"Assinatura", r.Assinatura, "YXNzaW5hdHVyYQ=="},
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

TEST(LeitorSaoPaulo, TextosQueNaoSaoNotas) {
  Leitura l(kIbgeSaoPaulo);
  EXPECT_ANY_THROW(l.a.nfse.NotasFiscais().LoadFromString("", false));
  EXPECT_ANY_THROW(l.a.nfse.NotasFiscais().LoadFromString("<NFe><ChaveNFe>", false));
}

}  // namespace
