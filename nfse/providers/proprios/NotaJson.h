#pragma once
// The members of a JSON note ("DadosNfse") that Aspec's reader and the JSON
// dialect of Bauhaus, XTRTecnologia and eISS read alike: the note's number,
// code, series and dates, and its values; the RPS's identification, the
// name and contact of the provider and the taker, their addresses and the
// documents' digits.
#include <cstddef>
#include <string>

#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"

namespace nfse {

const leitura::TTabelaLeitura<TNFSe>& CamposNotaJson();
const leitura::TTabelaLeitura<TValores>& CamposValoresJson();
const leitura::TTabelaLeitura<TNFSe>& CamposRpsJson();
const leitura::TTabelaLeitura<TDadosPrestador>& CamposPrestadorJson();
const leitura::TTabelaLeitura<TDadosTomador>& CamposTomadorJson();
// The members of an "Endereco" object but its municipality.
const leitura::TTabelaLeitura<TEndereco>& CamposEnderecoJson();

// The settings the JSON layouts share: the component consults no notes by
// itself, every file is JSON, no certificate is required, the messages have
// no namespace and are not validated against a schema.
void ConfigurarLeiauteJson(TVORuNFSeProvider& AProvedor);

// The digits of a document filled on the left with "0" to ATamanho
// characters, or cut to its first ATamanho.
std::string DocumentoJson(const std::string& ATexto, std::size_t ATamanho);

}  // namespace nfse
