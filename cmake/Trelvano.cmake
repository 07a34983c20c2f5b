# trelvano_sources(<var> <globs>...)
# The files below the calling folder matching the globs, leaving out
# sub-folders that hold a CMakeLists.txt of their own (they build apart).
function(trelvano_sources var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  file(GLOB_RECURSE own LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(f IN LISTS own)
    get_filename_component(d ${f} DIRECTORY)
    set(kept)
    foreach(s IN LISTS found)
      string(FIND "${s}" "${d}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${s})
      endif()
    endforeach()
    set(found ${kept})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Unity builds: the files of a library or test program are compiled eight to
# a translation unit, which parses the standard, Qt and test headers once per
# eight files instead of once per file (the bulk of the build's time). So a
# file's local helpers (anonymous namespace) carry names no other file of its
# target uses: an NFS-e dialect's web table and operation binding are named
# after the dialect (kWebInfisc, OperacaoLibre). A file listed in
# TRELVANO_ARQUIVOS_SOZINHOS (paths below the project folder) compiles on its
# own wherever it lies, for names it shares with a neighbour.
set(TRELVANO_ARQUIVOS_SOZINHOS
  admin/CertificadoEmpresa.cpp
  admin/PerfilControle.cpp
  admin/janelas/CadUsuario.cpp
  central/CentralService.cpp
  central/SchemaUpgrade.cpp
  central/ServiceNotes.cpp
  central/SqlTranslator.cpp
  central/report/Danfe.cpp
  central/report/DocumentoFiscal.cpp
  central/report/RelatorioNotas.cpp
  dfe/core/pcnAuxiliar.cpp
  dfe/core/pcnConversao.cpp
  dfe/core/pcnGerador.cpp
  dfe/core/pcnLeitor.cpp
  windows/download/DownloadPorChave.cpp
  windows/items/RateioCentroCustoPainel.cpp
  windows/manager/ManifestoGerenciar.cpp
  windows/manager/RepositorioArquivos.cpp
  windows/manager/RepositorioGerenciar.cpp
  windows/manager/TabelasGerenciar.cpp
)

# Libraries the fuzz build compiles at -O0 (see trelvano_area).
set(TRELVANO_FUZZ_SEM_OTIMIZAR nfse_providers nfse_bases)

# Files per unit; 0 puts a target's files into one unit, which shows at once
# every name two files share (scripts/build --conferir-unidades).
set(TRELVANO_UNITY_LOTE 8 CACHE STRING "Files per unity-build unit")

# trelvano_unidade(<target> <sources>...)
# Turns the unity build of a target on (when TRELVANO_UNITY is on), keeping
# the listed lone files out.
function(trelvano_unidade alvo)
  if(NOT TRELVANO_UNITY)
    return()
  endif()
  set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TRELVANO_UNITY_LOTE})
  foreach(f IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    if(rel IN_LIST TRELVANO_ARQUIVOS_SOZINHOS)
      set_source_files_properties(${f} TARGET_DIRECTORY ${alvo} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# trelvano_area(NAME <lib> [QT] [DEPS <targets>...])
# Builds one static library from every .cpp below the calling folder.
#
# A library named in TRELVANO_REUSAR is not compiled here: it is taken as it
# was built in the build folder TRELVANO_REUSAR_DE (same compiler and flags
# but the sanitizer). The ThreadSanitizer build takes so the libraries of
# logic that runs on one thread at a time (the NFS-e dialects, the management
# and items windows) from the test build: the sanitizer allows code it does
# not instrument, and compiling them again took a third of its time.
function(trelvano_area)
  cmake_parse_arguments(A "QT" "NAME" "DEPS" ${ARGN})
  if(A_NAME IN_LIST TRELVANO_REUSAR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(arquivo ${TRELVANO_REUSAR_DE}/${rel}/lib${A_NAME}.a)
    add_library(${A_NAME} STATIC IMPORTED GLOBAL)
    set(deps ${A_DEPS})
    if(A_QT)
      list(APPEND deps Qt6::Widgets)
    endif()
    set_target_properties(${A_NAME} PROPERTIES IMPORTED_LOCATION ${arquivo}
      INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR} INTERFACE_LINK_LIBRARIES "${deps}")
    return()
  endif()
  trelvano_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${A_NAME} STATIC ${srcs})
  trelvano_unidade(${A_NAME} ${srcs})
  # The fuzz build takes the NFS-e dialects without optimisation: they are
  # most of its code and compile about a quarter quicker so, while the fuzz
  # runs last a fixed time (the readers they hold are still instrumented).
  if(TRELVANO_FUZZ AND A_NAME IN_LIST TRELVANO_FUZZ_SEM_OTIMIZAR)
    target_compile_options(${A_NAME} PRIVATE -O0)
  endif()
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  if(A_QT)
    set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${A_NAME} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# trelvano_embed(TARGET <lib> [BASE <folder>] FILES <files>... [PACKED <files>...])
# Compiles files into the library; resources::Find(name) looks them up by
# name without regard to letter case. With BASE a file's name is its path
# below that folder ("Schemas/NFe/x.xsd"), else its file name. The PACKED
# files (paths below BASE, which they need) travel deflated in one ZIP
# archive and are found by the same names.
function(trelvano_embed)
  cmake_parse_arguments(E "" "TARGET;BASE" "FILES;PACKED" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${E_TARGET}_embedded.cpp)
  set(pack "")
  if(E_PACKED)
    set(pack ${CMAKE_CURRENT_BINARY_DIR}/${E_TARGET}_pacote.zip)
    set(names "")
    foreach(f IN LISTS E_PACKED)
      file(RELATIVE_PATH name ${E_BASE} ${f})
      list(APPEND names ${name})
    endforeach()
    add_custom_command(
      OUTPUT ${pack}
      COMMAND ${CMAKE_COMMAND} -DOUT=${pack} "-DFILES=${names}" -P ${PROJECT_SOURCE_DIR}/cmake/Pack.cmake
      DEPENDS ${E_PACKED} ${PROJECT_SOURCE_DIR}/cmake/Pack.cmake
      WORKING_DIRECTORY ${E_BASE}
      VERBATIM)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${E_FILES}" "-DBASE=${E_BASE}" "-DPACK=${pack}"
            -P ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    DEPENDS ${E_FILES} ${pack} ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    VERBATIM)
  target_sources(${E_TARGET} PRIVATE ${out})
endfunction()

# trelvano_tests(NAME <exe> DEPS <targets>... [QT] [SOZINHAS <suite>...])
# One test executable from every *_test.cpp below the calling folder; its
# tests run one process per suite, those of the suites in SOZINHAS one
# process per test (trelvano_testes_por_suite).
function(trelvano_tests)
  cmake_parse_arguments(T "QT" "NAME" "DEPS;SOZINHAS" ${ARGN})
  trelvano_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${T_NAME} ${srcs})
  trelvano_unidade(${T_NAME} ${srcs})
  # The test code itself is built without optimisation: it compiles about a
  # quarter quicker and runs for as long, the time going to the code under
  # test. The sanitizer builds keep the line tables of their reports.
  if(TRELVANO_SANITIZE OR TRELVANO_TSAN OR TRELVANO_FUZZ)
    target_compile_options(${T_NAME} PRIVATE -O0)
  else()
    target_compile_options(${T_NAME} PRIVATE -O0 -g0)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} test_support test_limite test_disco GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_QT)
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  endif()
  trelvano_testes_por_suite(${T_NAME} LABEL ${T_NAME} SOZINHAS ${T_SOZINHAS}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRELVANO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# trelvano_testes_por_suite(<exe> [LABEL <label>] [ENVIRONMENT <var=value>...]
#                           [SOZINHAS <suite>...])
# Registers the GoogleTest program's tests with CTest once it is linked: one
# CTest test "<Suite>.*" per test suite, whose tests run one after the other
# in one process. A test process pays a fixed cost before its first test
# (loading the shared libraries, reading the embedded tables, issuing the
# test authority's certificates), a quarter of a second, more than most tests
# take: one process per test made it most of the suite's processor time. The
# process prints each test's name and result; a failure names its test
# ("[  FAILED  ] Suite.Test"). The suites named in SOZINHAS keep one process
# per test ("Suite.Test"): their tests each expect the state a fresh process
# gives. `ctest -L <exe>` runs a program, `ctest -R <Suite>` a suite, and
# TRELVANO_TESTES=<regex on Suite.Test> ctest the tests it matches
# (cmake/SuitesCTest.cmake.in).
function(trelvano_testes_por_suite alvo)
  cmake_parse_arguments(S "" "LABEL" "ENVIRONMENT;SOZINHAS" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${alvo})
  set(ALVO ${alvo})
  set(SUITES ${base}_suites.cmake)
  set(EXE $<TARGET_FILE:${alvo}>)
  set(PASTA ${CMAKE_CURRENT_BINARY_DIR})
  set(AMBIENTE "${S_ENVIRONMENT}")
  set(SOZINHAS "${S_SOZINHAS}")
  set(LIMITE 300)
  set(ROTULO)
  if(S_LABEL)
    set(ROTULO "LABELS [==[${S_LABEL}]==]")
  endif()
  add_custom_command(TARGET ${alvo} POST_BUILD
    BYPRODUCTS ${SUITES}
    COMMAND ${CMAKE_COMMAND} -D EXE=${EXE} -D ARQUIVO=${SUITES} -D PASTA=${PASTA} -D ESPERA=60
      -P ${PROJECT_SOURCE_DIR}/cmake/TestesPorSuite.cmake
    VERBATIM)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/SuitesCTest.cmake.in ${base}_incluir.cmake.in @ONLY)
  file(GENERATE OUTPUT ${base}_incluir.cmake INPUT ${base}_incluir.cmake.in)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_incluir.cmake)
endfunction()
