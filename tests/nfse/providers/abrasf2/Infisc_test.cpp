#include "nfse/providers/abrasf2/Infisc.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kInfisc{
    .Pasta = "infisc",
    .Provedor = "Infisc",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderInfisc203",
    .Acao = "",
    .NameSpace = "xmlns=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "http://nfse.abrasf.org.br",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(Infisc, kInfisc)

// 2.01 sends its messages without a namespace, under a fixed 2.01 header.
const testnfse::TCasoDialeto kInfisc201{
    .Pasta = "infisc",
    .Provedor = "Infisc",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderInfisc201",
    .Acao = "",
    .NameSpace = "xmlns=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "",
    .Assinado = true,
    .Envio = "envio-servico-tomado-201.xml",
};

NFSE_TESTES_DIALETO(Infisc201, kInfisc201)

}  // namespace
}  // namespace nfse
