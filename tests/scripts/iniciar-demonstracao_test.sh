#!/usr/bin/env bash
# The process handling of scripts/iniciar-demonstracao (the part of
# scripts/run after the build), run with small programs in place of the
# central stand-in, the demo services and the program: whatever happened to
# each of them, when the script ends nothing it started is left running; a
# second start beside a running demonstration opens only another program and
# leaves the running one and its files alone; a stand-in that cannot listen
# stops the start before anything else.
#   iniciar-demonstracao_test.sh SCRIPT
# Each case prints its result as the test programs do ("[       OK ] ...").
set -uo pipefail
script="${1:?uso: iniciar-demonstracao_test.sh CAMINHO/scripts/iniciar-demonstracao}"
raiz="$(mktemp -d)"
pids_do_teste=()

# Whatever a failed case left behind goes with the test.
limpa() {
  local p
  for p in "${pids_do_teste[@]}" $(cat "$raiz"/*/home/pid-* 2>/dev/null); do
    kill -KILL "$p" 2>/dev/null
  done
  rm -rf "$raiz"
}
trap limpa EXIT

# A process that still runs (a zombie has ended).
vivo() {
  local estado
  estado=$(grep '^State:' "/proc/$1/status" 2>/dev/null) && [[ "$estado" != *Z* ]]
}

# Waits up to `limite` tenths of a second for a condition.
espera_ate() {
  local limite=$1 i
  shift
  for ((i = 0; i < limite; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
termina() { ! vivo "$1"; }

# The build folder of the case: a service records its pid, writes the files
# the real ones write (its log aside), announces itself as they do and
# waits; on SIGTERM it notes that it was asked to stop and ends. With a file
# "ocupada-NAME" in the folder it cannot listen, says so as the stand-in
# does and ends. The program records its pid, says it is up and waits to be
# closed, each copy on the files of its PROGRAMA (empty for the first).
monta_compilacao() {
  local c=$1
  mkdir -p "$c/central" "$c/demo" "$c/app"
  local nome
  for nome in central/trelvano-central demo/trelvano-sefaz-demo; do
    cat >"$c/$nome" <<'SERVICO'
#!/usr/bin/env bash
nome="${0##*/}"
if [ -e "$TRELVANO_HOME/ocupada-$nome" ]; then
  echo "$nome: não foi possível escutar em 127.0.0.1:8893" >&2
  exit 1
fi
trap 'echo parado >"$TRELVANO_HOME/termo-$nome"; exit 0' TERM
exec 5<>"$TRELVANO_HOME/espera-$nome"
echo $$ >"$TRELVANO_HOME/pid-$nome"
echo "servidor de $$" >"$TRELVANO_HOME/enderecos-$nome.ini"
echo "listening on https://127.0.0.1:0"
read -r -u 5
SERVICO
  done
  cat >"$c/app/trelvano" <<'PROGRAMA'
#!/usr/bin/env bash
echo $$ >"$TRELVANO_HOME/pid-trelvano${PROGRAMA:-}"
echo pronto >"$TRELVANO_HOME/pronto${PROGRAMA:-}"
read -r _ <"$TRELVANO_HOME/fechar${PROGRAMA:-}"
PROGRAMA
  chmod +x "$c/central/trelvano-central" "$c/demo/trelvano-sefaz-demo" "$c/app/trelvano"
}

# The files of a folder as they are (name, size, modification time, content),
# the queues of the test left out.
retrato() {
  local f
  for f in "$1"/*; do
    [ -f "$f" ] || continue
    printf '%s %s\n' "$(stat -c '%n %s %.9Y' "$f")" "$(md5sum <"$f")"
  done
}

falhas=0
# caso NOME "SINAIS ANTES" FIM SITUACAO_ESPERADA
#   SINAIS ANTES: "servico=SINAL ..." sent once the program is up
#   FIM: fecha (the program is closed), quebra (the program is killed),
#        interrompe (the script gets SIGTERM)
caso() {
  local nome=$1 antes=$2 fim=$3 esperada=$4
  local inicio=${EPOCHREALTIME/[.,]/}
  local pasta="$raiz/$nome" erros=()
  local home="$pasta/home"
  echo "[ RUN      ] IniciarDemonstracao.$nome"
  monta_compilacao "$pasta/build"
  mkdir -p "$home"
  mkfifo "$home/pronto" "$home/fechar" "$home/espera-trelvano-central" "$home/espera-trelvano-sefaz-demo"
  exec 3<>"$home/pronto" 4<>"$home/fechar"
  TRELVANO_HOME="$home" "$script" "$pasta/build" </dev/null >"$pasta/saida" 2>&1 &
  local pid_script=$!
  pids_do_teste+=("$pid_script")
  if ! read -r -t 20 -u 3 _; then
    erros+=("o programa não iniciou em 20 s")
  else
    # The processes by the names the cases use ("central=KILL").
    local -A programa=([central]=trelvano-central [sefaz]=trelvano-sefaz-demo [trelvano]=trelvano) pid=()
    local quem sinal
    for quem in "${!programa[@]}"; do
      pid[$quem]=$(cat "$home/pid-${programa[$quem]}")
    done
    for sinal in $antes; do
      quem=${sinal%%=*}
      kill "-${sinal#*=}" "${pid[$quem]}"
      [ "${sinal#*=}" = KILL ] && espera_ate 50 termina "${pid[$quem]}"
    done
    case $fim in
      fecha) echo fechar >&4 ;;
      quebra) kill -KILL "${pid[trelvano]}" ;;
      interrompe) kill -TERM "$pid_script" ;;
    esac
    if ! espera_ate 150 termina "$pid_script"; then
      erros+=("o script não terminou em 15 s")
    else
      local situacao=0
      wait "$pid_script" || situacao=$?
      [ "$situacao" = "$esperada" ] || erros+=("o script terminou com $situacao, esperado $esperada")
    fi
    for quem in "${!programa[@]}"; do
      vivo "${pid[$quem]}" && erros+=("$quem (pid ${pid[$quem]}) ficou rodando")
    done
    # A service the case left running was asked to stop, not killed.
    for quem in central sefaz; do
      if [[ " $antes " != *" $quem="* && ! -e "$home/termo-${programa[$quem]}" ]]; then
        erros+=("$quem não recebeu o pedido de parada (SIGTERM)")
      fi
    done
  fi
  exec 3>&- 4>&-
  conclui "$nome" "$inicio" "$pasta/saida" "${erros[@]}"
}

# Closes the case: OK when no error was found, else the errors and the
# script's output.
conclui() {
  local nome=$1 inicio=$2 saida=$3
  shift 3
  local fim_us=${EPOCHREALTIME/[.,]/}
  local ms=$(((fim_us - inicio) / 1000))
  if (($# == 0)); then
    echo "[       OK ] IniciarDemonstracao.$nome ($ms ms)"
  else
    printf '  %s\n' "$@"
    echo "  saída do script:"
    sed 's/^/    /' "$saida"
    echo "[  FAILED  ] IniciarDemonstracao.$nome ($ms ms)"
    falhas=$((falhas + 1))
  fi
}

# A demonstration runs; the script is started again in the same folder: it
# says so and starts only another program, on the running services, and no
# file of the folder changes. That program closed, the first demonstration
# goes on untouched; closed in its turn, everything ends.
segunda_execucao() {
  local nome=SegundaExecucaoAbreSoOProgramaSobreAPrimeira
  local inicio=${EPOCHREALTIME/[.,]/}
  local pasta="$raiz/$nome" erros=()
  local home="$pasta/home"
  echo "[ RUN      ] IniciarDemonstracao.$nome"
  monta_compilacao "$pasta/build"
  mkdir -p "$home"
  mkfifo "$home/pronto" "$home/fechar" "$home/pronto2" "$home/fechar2" \
    "$home/espera-trelvano-central" "$home/espera-trelvano-sefaz-demo"
  exec 3<>"$home/pronto" 4<>"$home/fechar" 6<>"$home/pronto2" 7<>"$home/fechar2"
  TRELVANO_HOME="$home" "$script" "$pasta/build" </dev/null >"$pasta/saida" 2>&1 &
  local primeiro=$!
  pids_do_teste+=("$primeiro")
  if ! read -r -t 20 -u 3 _; then
    erros+=("o primeiro programa não iniciou em 20 s")
  else
    local central sefaz programa antes
    central=$(cat "$home/pid-trelvano-central")
    sefaz=$(cat "$home/pid-trelvano-sefaz-demo")
    programa=$(cat "$home/pid-trelvano")
    antes=$(retrato "$home")
    PROGRAMA=2 TRELVANO_HOME="$home" "$script" "$pasta/build" </dev/null >"$pasta/saida2" 2>&1 &
    local segundo=$!
    pids_do_teste+=("$segundo")
    if ! read -r -t 20 -u 6 _; then
      erros+=("o segundo programa não iniciou em 20 s")
    else
      local depois
      depois=$(retrato "$home" | grep -v '/pid-trelvano2 ')
      [ "$depois" = "$antes" ] || erros+=("a segunda execução mexeu nos arquivos da primeira:" "$(diff <(echo "$antes") <(echo "$depois"))")
      grep -q "Já há uma demonstração em execução em $home" "$pasta/saida2" ||
        erros+=("a segunda execução não disse que já havia uma demonstração")
      echo fechar >&7
      if ! espera_ate 150 termina "$segundo"; then
        erros+=("a segunda execução não terminou em 15 s")
      else
        local situacao=0
        wait "$segundo" || situacao=$?
        [ "$situacao" = 0 ] || erros+=("a segunda execução terminou com $situacao")
      fi
      local p
      for p in "$central" "$sefaz" "$programa"; do
        vivo "$p" || erros+=("o processo $p da primeira demonstração terminou com a segunda")
      done
      ls "$home"/termo-* >/dev/null 2>&1 && erros+=("a segunda execução parou um serviço da primeira")
    fi
    echo fechar >&4
    if ! espera_ate 150 termina "$primeiro"; then
      erros+=("a primeira execução não terminou em 15 s")
    fi
    for p in "$central" "$sefaz" "$programa"; do
      vivo "$p" && erros+=("o processo $p ficou rodando")
    done
  fi
  exec 3>&- 4>&- 6>&- 7>&-
  cat "$pasta/saida2" >>"$pasta/saida" 2>/dev/null
  conclui "$nome" "$inicio" "$pasta/saida" "${erros[@]}"
}

# The stand-in cannot listen (its port is taken): the script says why, ends
# with an error, and neither the demo services nor the program start.
central_nao_escuta() {
  local nome=CentralSemPortaNaoIniciaMaisNada
  local inicio=${EPOCHREALTIME/[.,]/}
  local pasta="$raiz/$nome" erros=()
  local home="$pasta/home"
  echo "[ RUN      ] IniciarDemonstracao.$nome"
  monta_compilacao "$pasta/build"
  mkdir -p "$home"
  mkfifo "$home/pronto" "$home/fechar" "$home/espera-trelvano-sefaz-demo"
  touch "$home/ocupada-trelvano-central"
  exec 3<>"$home/pronto" 4<>"$home/fechar"
  TRELVANO_HOME="$home" "$script" "$pasta/build" </dev/null >"$pasta/saida" 2>&1 &
  local pid_script=$!
  pids_do_teste+=("$pid_script")
  if ! espera_ate 150 termina "$pid_script"; then
    erros+=("o script não terminou em 15 s")
  else
    local situacao=0
    wait "$pid_script" || situacao=$?
    [ "$situacao" = 1 ] || erros+=("o script terminou com $situacao, esperado 1")
  fi
  grep -q "não foi possível escutar em 127.0.0.1:8893" "$pasta/saida" ||
    erros+=("o script não disse por que o servidor central não iniciou")
  local quem
  for quem in trelvano-sefaz-demo trelvano; do
    [ -e "$home/pid-$quem" ] && erros+=("$quem foi iniciado")
  done
  exec 3>&- 4>&-
  conclui "$nome" "$inicio" "$pasta/saida" "${erros[@]}"
}

caso ProgramaFechado "" fecha 0
caso CentralTerminadoAntesDoProgramaFechar "central=KILL" fecha 0
caso CentralTerminadoEDemoParadoPorSinal "central=KILL sefaz=STOP" fecha 0
caso ProgramaQuebrado "" quebra 137
caso ScriptInterrompido "" interrompe 143
segunda_execucao
central_nao_escuta
((falhas == 0))
