#pragma once
// The owning object list lives in the DF-e core, shared with the NFS-e side.
#include "dfe/core/ListaObjetos.h"
