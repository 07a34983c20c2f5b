#pragma once
// Parts of an NFS-e shared by the municipal layouts and the national
// standard groups: identifications, contact, address, a person, the values
// computed by the service, and the owning list the model's lists are made of.
//
// Every part is a plain value: texts start empty, numbers and dates at 0 (no
// date), enumerations at their first value unless a field says otherwise.
// Owned parts are members, so they always exist.
#include <string>
#include <utility>

#include "dfe/core/ListaObjetos.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/ConversaoPadraoNacional.h"
#include "platform/DateTime.h"

namespace nfse {

using platform::TDateTime;

// A list of the model: owns its items. New and Add() append a fresh item and
// return it; Items reads by index (a bad index raises the list's range error).
template <typename T>
class TColecaoNFSe : public dfe::TListaObjetos<T> {
 public:
  using dfe::TListaObjetos<T>::Add;
  T& Add() { return this->New(); }
};

// Identifier of a signed element.
struct TInfID {
  std::string ID;
};

struct TIdentificacaoRps {
  std::string Numero;
  std::string Serie;
  TTipoRPS Tipo = TTipoRPS::trRPS;
};

struct TIdentificacaoNfse {
  std::string Numero;
  std::string Cnpj;
  std::string InscricaoMunicipal;
  std::string CodigoMunicipio;
};

struct TIdentificacao {
  std::string CpfCnpj;
  std::string InscricaoMunicipal;
  std::string InscricaoEstadual;
  std::string DocEstrangeiro;
  TTipoPessoa Tipo = TTipoPessoa::tpPFNaoIdentificada;
  std::string Nif;
  std::string CAEPF;
  TNaoNIF cNaoNIF = TNaoNIF::tnnNaoInformado;

  // A second name for CpfCnpj.
  const std::string& Cnpj() const { return CpfCnpj; }
  void SetCnpj(std::string valor) { CpfCnpj = std::move(valor); }
};

struct TContato {
  std::string Telefone;
  std::string Email;
  std::string DDD;
  std::string TipoTelefone;
  std::string xSite;
};

struct TEndereco {
  TnfseSimNaoOpc EnderecoInformado = TnfseSimNaoOpc::snoSim;
  std::string TipoLogradouro;
  std::string Endereco;
  std::string Numero;
  std::string Complemento;
  std::string TipoBairro;
  std::string Bairro;
  std::string CodigoMunicipio;  // IBGE code
  std::string UF;
  std::string CEP;
  std::string xMunicipio;
  int CodigoPais = 0;
  std::string xPais;
  std::string PontoReferencia;
};

struct TDadosPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
};

// Values computed by the service.
struct TValoresNfse {
  double BaseCalculo = 0;
  double Aliquota = 0;
  double ValorIss = 0;
  double ValorLiquidoNfse = 0;
  double vCalcDR = 0;  // deduction or reduction used in the calculation
  std::string tpBM;    // kind of municipal benefit
  double vCalcBM = 0;
  double vTotalRet = 0;
};

}  // namespace nfse
