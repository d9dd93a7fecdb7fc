// The installer's messages in Portuguese, ISO 8859-1 encoded: every non-ASCII
// byte is written as an escape. Entries 15, 16, 57 and 58 are the English texts.
#include "messages.h"

// The layout is kept by hand: a literal is split after a hex escape that a hex
// digit follows ("\xf6" "f"), and the two halves stay on one line.
// clang-format off
const char* const NLS_PORTUGUESE[NLS_SETUP_TEXTS] = {
    // 0
    "~e Sair da ajuda",
    // 1
    "~c Conte\xfa" "do",
    // 2
    "~b Voltar",
    // 3
    "ERRO: n\xe3o foi poss\xedvel abrir %s",
    // 4
    "N\xe3o foi poss\xedvel ejetar o disquete.\n"
    "Feche qualquer outro aplicativo (gerenciador de arquivos, shell) que possa estar "
    "usando a unidade de disquete e pressione Enter\n",
    // 5
    "N\xe3o foi poss\xedvel detectar o disquete.\n",
    // 6
    "Insira o disquete de instala\xe7\xe3o %i e pressione Enter",
    // 7
    "\nInforme o novo diret\xf3rio de instala\xe7\xe3o [%s]: ",
    // 8
    "Deseja usar %s",
    // 9
    "Deseja voltar ao menu de instala\xe7\xe3o",
    // 10
    "Esta entrada deve ser o caminho completo do diret\xf3rio de instala\xe7\xe3o.\n",
    // 11
    "Voc\xea deve especificar um diret\xf3rio de instala\xe7\xe3o que ser\xe1 usado",
    // 12
    "para instalar o diret\xf3rio Zorvo junto com seus arquivos e",
    // 13
    "diret\xf3rios de suporte. Este utilit\xe1rio criar\xe1 o diret\xf3rio de",
    // 14
    "instala\xe7\xe3o caso ele ainda n\xe3o exista.",
    // 15
    "\t\t\"wrong number of arguments to interface program\" \\\n",
    // 16
    "\t\t\"consult your system administrator\" \\\n",
    // 17
    "para criar o local de instala\xe7\xe3o. Este utilit\xe1rio criar\xe1 o",
    // 18
    "diret\xf3rio de instala\xe7\xe3o caso ele ainda n\xe3o exista.",
    // 19
    "ERRO: n\xe3o foi poss\xedvel localizar o disquete de instala\xe7\xe3o 0\n",
    // 20
    "\nAviso: definir outro diret\xf3rio de instala\xe7\xe3o invalidar\xe1 todas as "
    "filas de impress\xe3o definidas [%s]\n ",
    // 21
    "n\xe3o foi poss\xedvel abrir o arquivo %sInstall/disks",
    // 22
    "\nCriando o disquete %i ",
    // 23
    "\nInsira um disquete formatado em DOS (%i) e pressione Enter",
    // 24
    "n\xe3o foi poss\xedvel abrir o arquivo /floppy/floppy0/disks\n",
    // 25
    "Insira o disquete de instala\xe7\xe3o %i e pressione Enter\n",
    // 26
    "n\xe3o foi poss\xedvel abrir o arquivo %s/disks\n",
    // 27
    "\nAplicando a configura\xe7\xe3o\n",
    // 28
    "parar tudo",
    // 29
    "\nN\xe3o foi poss\xedvel localizar o dispositivo /dev/%s \n",
    // 30
    "Informe o nome do cliente antes de registr\xe1-lo.\n"
    "Pressione <Enter> para continuar",
    // 31
    "\nIniciando o daemon de impress\xe3o Zorvo.\n",
    // 32
    "\nParando o daemon de impress\xe3o Zorvo.\n",
    // 33
    "\nRemovendo as impressoras existentes \n",
    // 34
    "Informe o nome da impressora a ser removida: ",
    // 35
    "%s est\xe1 conectado\n"
    "Voc\xea precisa ser root para executar %s\n",
    // 36
    "\nPressione <Enter> para continuar. ",
    // 37
    "\nInforme o nome da impressora a ser removida: ",
    // 38
    "%s foi salvo. Deseja atualiz\xe1-lo",
    // 39
    "                  o tamanho total de offset_files ser\xe1 usado para reduzir o "
    "arquivo disk1. \n",
    // 40
    "_desativado,_ativado",
    // 41
    "_N\xe3o,_Sim",
    // 42
    "\nDiret\xf3rio de instala\xe7\xe3o existente [%s]\n ",
    // 43
    "Lista de impressoras existentes:\n ",
    // 44
    "Lista de impressoras salvas:\n",
    // 45
    "nenhum,GUI,TTY",
    // 46
    "_esta\xe7\xe3o de trabalho para impressora,_esta\xe7\xe3o de trabalho para "
    "servidor de impress\xe3o,_servidor de impress\xe3o para impressora",
    // 47
    "_TCP/IP,_dispositivo local",
    // 48
    "_recursos padr\xe3o,_sele\xe7\xe3o personalizada de recursos",
    // 49
    "N\xe3o h\xe1 espa\xe7o suficiente em %s para realizar a instala\xe7\xe3o. A "
    "\xe1rea de trabalho tempor\xe1ria deve ter pelo menos %e bytes. Reinicie o "
    "procedimento de instala\xe7\xe3o usando uma \xe1rea de trabalho com espa\xe7o "
    "suficiente. \n"
    "ex.: 1. Use /new_work_area_path no lugar de /tmp\n"
    "     2. Execute `setup /new_work_area_path`\n",
    // 50
    "_nenhum,    ,_TTY",
    // 51
    "\nN\xe3o foi poss\xedvel localizar os arquivos ppd ppd/* \n",
    // 52
    "Insira o disquete de instala\xe7\xe3o %i\n",
    // 53
    "Insira um disquete formatado em DOS (%i)\n",
    // 54
    "Os seguintes pacotes devem ser removidos para garantir a instala\xe7\xe3o "
    "correta:\n"
    " %s\n"
    "Deseja continuar com a atualiza\xe7\xe3o",
    // 55
    "N\xe3o h\xe1 espa\xe7o suficiente em %s para realizar a instala\xe7\xe3o. A "
    "\xe1rea de instala\xe7\xe3o deve ter pelo menos %e bytes. Reinicie o procedimento "
    "de instala\xe7\xe3o usando uma \xe1rea de instala\xe7\xe3o com espa\xe7o "
    "suficiente. \n"
    "ex.: 1. Use /new_install_path no lugar do local padr\xe3o\n"
    "     2. Execute 'setup install /new_install_path'\n",
    // 56
    "N\xe3o h\xe1 espa\xe7o suficiente para realizar a instala\xe7\xe3o. Como voc\xea "
    "est\xe1 usando um diret\xf3rio de trabalho, %s, na mesma parti\xe7\xe3o do "
    "diret\xf3rio de instala\xe7\xe3o selecionado, %s, esta instala\xe7\xe3o requer %e "
    "bytes livres. Execute a instala\xe7\xe3o novamente especificando outro local para "
    "o diret\xf3rio de trabalho ou para o diret\xf3rio de instala\xe7\xe3o. Consulte o "
    "arquivo readme se precisar de ajuda com a sintaxe.",
    // 57
    "",
    // 58
    "setup: ERROR",
    // 59
    "OmbrinD %s encerrado\n",
    // 60
    "n\xe3o foi poss\xedvel obter a vers\xe3o",
    // 61
    "\nERRO: voc\xea est\xe1 tentando carregar nesta m\xe1quina uma vers\xe3o "
    "incorreta do software Tandrel Services for Unix Systems.\n",
    // 62
    "\nSe voc\xea tem instalado um software de impress\xe3o %s que usa o daemon de\n"
    "impress\xe3o OmbrinD, \xe9 necess\xe1rio excluir todas as suas filas de "
    "impress\xe3o %s\n"
    "antes de instalar este pacote.\n"
    "\nOBSERVA\xc7\xc3O: OmbrinD est\xe1 localizado em <diret\xf3rio de "
    "instala\xe7\xe3o>/%s/%s\n",
    // 63
    "\nDeseja continuar com a instala\xe7\xe3o? [yn] ",
    // 64
    "Lendo o disquete %i\n",
    // 65
    "N\xe3o foi poss\xedvel determinar o espa\xe7o necess\xe1rio para a "
    "instala\xe7\xe3o: isize ausente.\n",
    // 66
    "\nOs seguintes processos est\xe3o em execu\xe7\xe3o.\n"
    "O instalador n\xe3o pode continuar at\xe9 que eles terminem:\n",
    // 67
    "O que deseja fazer?\n",
    // 68
    "1.  Aguardar 30 segundos at\xe9 que esses processos terminem\n",
    // 69
    "2.  Sair da instala\xe7\xe3o\n",
    // 70
    "\nDigite uma op\xe7\xe3o:  ",
    // 71
    "A instala\xe7\xe3o parou: este comando falhou:\n  %s\nVeja o registro %s\n",
    // 72
    "A instala\xe7\xe3o parou. Veja o registro %s\n",
    // 73
    "Instalado em %s: %d aviso(s) no registro %s\n",
    // 74
    "Nada foi instalado: n\xe3o h\xe1 espa\xe7o livre suficiente. Registro: %s\n",
    // 75
    "Nada foi instalado: falta um arquivo de tamanho no local de instala\xe7\xe3o. Registro: %s\n",
    // 76
    "Nada foi instalado: a instala\xe7\xe3o n\xe3o foi confirmada. Registro: %s\n",
    // 77
    "Nada foi instalado: programas do pacote est\xe3o em execu\xe7\xe3o. Registro: %s\n",
    // 78
    "Nada foi instalado: o instalador deve ser executado como root. Registro: %s\n",
    // 79
    "A instala\xe7\xe3o parou antes do fim: programas do pacote est\xe3o em execu\xe7\xe3o. Registro: %s\n",
    // 80
    "A instala\xe7\xe3o terminou antes do fim. Veja o registro %s\n",
    // 81
    "Uso: %s [DIR] [install DESTINO] [-v]\n"
    "Instala o pacote de impress\xe3o a partir do local de instala\xe7\xe3o que cont\xe9m este programa.\n"
    "  DIR              cria a \xe1rea de trabalho em DIR (padr\xe3o /tmp)\n"
    "  install DESTINO  instala sob DESTINO (padr\xe3o: onde est\xe1 o pacote, sen\xe3o /usr)\n"
    "  -v               mostra a vers\xe3o %s\n"
    "  -h, --help       mostra este texto\n"
    "  --list [DESTINO]       lista o que a instala\xe7\xe3o sob DESTINO cont\xe9m\n"
    "  --verify [DESTINO]     indica o que difere do registro de instala\xe7\xe3o\n"
    "  --uninstall [DESTINO]  remove o pacote instalado sob DESTINO\n"
    "  --force-overwrite        assume arquivos de outros que o pacote substituiria\n"
    "  --target DESTINO         o mesmo que install DESTINO\n"
    "  --work-area DIR          o mesmo que DIR\n"
    "  --yes                    responde y a cada pergunta se deve continuar\n"
    "  --wait, --no-wait        responde \xe0 pergunta sobre programas do pacote em\n"
    "                           execu\xe7\xe3o: esperar que terminem, ou parar\n"
    "  --report ARQUIVO         grava o resultado da execu\xe7\xe3o em ARQUIVO, em JSON\n"
    "  --dry-run                mostra o que a execu\xe7\xe3o criaria, alteraria e\n"
    "                           removeria, sem alterar nada\n"
    "As respostas \xe0s perguntas s\xe3o lidas da entrada padr\xe3o. Status de sa\xed" "da: 0 instalado\n"
    "ou nada instalado por um motivo mostrado, 1 um comando falhou, 2 sem \xe1rea de trabalho.\n"
    "Veja setup(1) e pkg.list(5).\n",
    // 82
    ",y,",
    // 83
    ",n,",
    // 84
    "O pacote instalado em %s \xe9 removido: %d entradas do seu registro de instala\xe7\xe3o.\n",
    // 85
    "\nDeseja remover o pacote? [yn] ",
    // 86
    "Nada foi removido.\n",
    // 87
    "Nada foi removido: h\xe1 programas do pacote em execu\xe7\xe3o.\n",
    // 88
    "Nada foi removido: s\xf3 root pode remover o pacote.\n",
    // 89
    "%s foi mantido: cont\xe9m entradas que n\xe3o s\xe3o do pacote.\n",
    // 90
    "%s, alterado desde a instala\xe7\xe3o, foi mantido como %s\n",
    // 91
    "Pacote removido de %s: %d entradas. Registro: %s\n",
    // 92
    "%s: j\xe1 existe e n\xe3o \xe9 do pacote\n",
    // 93
    "Nada foi instalado: %d caminho(s) que o pacote substituiria n\xe3o s\xe3o do pacote (--force-overwrite os assume). Registro: %s\n",
    // 94
    "Instalado em %s: %d aviso(s), %d caminho(s) de outros assumido(s), no registro %s\n",
    // 95
    "Instalado de novo em %s: o mesmo pacote, nada mudou; %d aviso(s) no registro %s\n",
    // 96
    "%s foi mantido: alterado desde a instala\xe7\xe3o. A nova vers\xe3o \xe9 %s\n",
    // 97
    "Execu\xe7\xe3o de teste: o que se viu acima ocorreu numa c\xf3pia privada dos arquivos "
    "deste sistema, j\xe1 desaparecida com o seu registro; nada mudou aqui. Criaria %d, "
    "alteraria %d e removeria %d entradas:\n",
    // 98
    "%s: a execu\xe7\xe3o de teste precisa de uma c\xf3pia privada dos arquivos deste sistema, "
    "que n\xe3o p\xf4" "de ser feita (%s: %s): nada foi feito\n",
    // 99
    "Nada foi alterado: este comando falhou:\n  %s\ne o que a execu\xe7\xe3o tinha feito foi desfeito. Veja o registro %s\n",
    // 100
    "Nada foi alterado: a execu\xe7\xe3o terminou antes do fim, e o que tinha feito foi desfeito. Registro: %s\n",
    // 101
    "Uma execu\xe7\xe3o anterior foi interrompida: o que ela tinha alterado foi desfeito (seu di\xe1rio %s).\n",
    // 102
    "Uma execu\xe7\xe3o anterior foi interrompida ao terminar: sua instala\xe7\xe3o agora est\xe1 completa (seu di\xe1rio %s).\n",
    // 103
    "N\xe3o foi poss\xedvel restaurar %s (%s): o di\xe1rio %s guarda o que falta desfazer para a pr\xf3xima execu\xe7\xe3o.\n",
};
// clang-format on
