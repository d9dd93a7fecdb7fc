// The installer's messages in Spanish, ISO 8859-1 encoded: every non-ASCII
// byte is written as an escape. Entries 15, 16, 57 and 58 are the English texts.
#include "messages.h"

// The layout is kept by hand: a literal is split after a hex escape that a hex
// digit follows ("\xf6" "f"), and the two halves stay on one line.
// clang-format off
const char* const NLS_SPANISH[NLS_SETUP_TEXTS] = {
    // 0
    "~e Salir de la ayuda",
    // 1
    "~c Contenido",
    // 2
    "~b Atr\xe1s",
    // 3
    "ERROR: no se pudo abrir %s",
    // 4
    "No se puede expulsar el disquete.\n"
    "Cierre cualquier otra aplicaci\xf3n (administrador de archivos, shell) que pueda "
    "estar usando la disquetera y pulse Intro\n",
    // 5
    "No se puede detectar el disquete.\n",
    // 6
    "Inserte el disquete de instalaci\xf3n %i y pulse Intro",
    // 7
    "\nIntroduzca el nuevo directorio de instalaci\xf3n [%s]: ",
    // 8
    "\xbf" "Desea usar %s",
    // 9
    "\xbf" "Desea volver al men\xfa de instalaci\xf3n",
    // 10
    "Esta entrada debe ser la ruta completa del directorio de instalaci\xf3n.\n",
    // 11
    "Debe indicar un directorio de instalaci\xf3n que se utilizar\xe1",
    // 12
    "para instalar el directorio Zorvo junto con sus archivos y",
    // 13
    "directorios auxiliares. Esta utilidad crear\xe1 el directorio de",
    // 14
    "instalaci\xf3n si a\xfan no existe.",
    // 15
    "\t\t\"wrong number of arguments to interface program\" \\\n",
    // 16
    "\t\t\"consult your system administrator\" \\\n",
    // 17
    "para crear la ubicaci\xf3n de instalaci\xf3n. Esta utilidad crear\xe1 el",
    // 18
    "directorio de instalaci\xf3n si a\xfan no existe.",
    // 19
    "ERROR: no se encuentra el disquete de instalaci\xf3n 0\n",
    // 20
    "\nAviso: si define otro directorio de instalaci\xf3n, se invalidar\xe1n todas las "
    "colas de impresi\xf3n definidas [%s]\n ",
    // 21
    "no se puede abrir el archivo %sInstall/disks",
    // 22
    "\nCreando el disquete %i ",
    // 23
    "\nInserte un disquete con formato DOS (%i) y pulse Intro",
    // 24
    "no se puede abrir el archivo /floppy/floppy0/disks\n",
    // 25
    "Inserte el disquete de instalaci\xf3n %i y pulse Intro\n",
    // 26
    "no se puede abrir el archivo %s/disks\n",
    // 27
    "\nAplicando la configuraci\xf3n\n",
    // 28
    "detener todo",
    // 29
    "\nNo se encuentra el dispositivo /dev/%s \n",
    // 30
    "Introduzca el nombre del cliente antes de registrarlo.\n"
    "Pulse <Intro> para continuar",
    // 31
    "\nIniciando el daemon de impresi\xf3n de Zorvo.\n",
    // 32
    "\nDeteniendo el daemon de impresi\xf3n de Zorvo.\n",
    // 33
    "\nEliminando las impresoras existentes \n",
    // 34
    "Introduzca el nombre de la impresora que desea eliminar: ",
    // 35
    "%s ha iniciado sesi\xf3n\n"
    "Debe ser root para ejecutar %s\n",
    // 36
    "\nPulse <Intro> para continuar. ",
    // 37
    "\nIntroduzca el nombre de la impresora que desea eliminar: ",
    // 38
    "%s se ha guardado. \xbf" "Desea actualizarlo",
    // 39
    "                  el tama\xf1o total de offset_files se usar\xe1 para reducir el "
    "archivo disk1. \n",
    // 40
    "_desactivado,_activado",
    // 41
    "_No,_S\xed",
    // 42
    "\nDirectorio de instalaci\xf3n existente [%s]\n ",
    // 43
    "Lista de impresoras existentes:\n ",
    // 44
    "Lista de impresoras guardadas:\n",
    // 45
    "ninguno,GUI,TTY",
    // 46
    "_estaci\xf3n de trabajo a impresora,_estaci\xf3n de trabajo a servidor de "
    "impresi\xf3n,_servidor de impresi\xf3n a impresora",
    // 47
    "_TCP/IP,_dispositivo local",
    // 48
    "_funciones predeterminadas,_selecci\xf3n personalizada de funciones",
    // 49
    "No hay espacio suficiente en %s para llevar a cabo la instalaci\xf3n. El \xe1rea "
    "de trabajo temporal debe tener al menos %e bytes. Reinicie el procedimiento de "
    "instalaci\xf3n con un \xe1rea de trabajo que tenga espacio suficiente. \n"
    "p. ej.: 1. Use /new_work_area_path en lugar de /tmp\n"
    "        2. Ejecute `setup /new_work_area_path`\n",
    // 50
    "_ninguno,    ,_TTY",
    // 51
    "\nNo se encuentran los archivos ppd ppd/* \n",
    // 52
    "Inserte el disquete de instalaci\xf3n %i\n",
    // 53
    "Inserte un disquete con formato DOS (%i)\n",
    // 54
    "Para garantizar una instalaci\xf3n correcta, deben eliminarse los siguientes "
    "paquetes:\n"
    " %s\n"
    "\xbf" "Desea continuar con la actualizaci\xf3n",
    // 55
    "No hay espacio suficiente en %s para llevar a cabo la instalaci\xf3n. El \xe1rea "
    "de instalaci\xf3n debe tener al menos %e bytes. Reinicie el procedimiento de "
    "instalaci\xf3n con un \xe1rea de instalaci\xf3n que tenga espacio suficiente. \n"
    "p. ej.: 1. Use /new_install_path en lugar de la ubicaci\xf3n predeterminada\n"
    "        2. Ejecute 'setup install /new_install_path'\n",
    // 56
    "No hay espacio suficiente para llevar a cabo la instalaci\xf3n. Como est\xe1 "
    "usando un directorio de trabajo, %s, en la misma partici\xf3n que el directorio "
    "de instalaci\xf3n seleccionado, %s, esta instalaci\xf3n requiere %e bytes libres. "
    "Vuelva a ejecutar la instalaci\xf3n indicando otra ubicaci\xf3n para el "
    "directorio de trabajo o para el directorio de instalaci\xf3n. Consulte el archivo "
    "readme si necesita ayuda con la sintaxis.",
    // 57
    "",
    // 58
    "setup: ERROR",
    // 59
    "OmbrinD %s finalizado\n",
    // 60
    "no se pudo obtener la versi\xf3n",
    // 61
    "\nERROR: Est\xe1 intentando cargar en este equipo una versi\xf3n incorrecta del "
    "software Tandrel Services for Unix Systems.\n",
    // 62
    "\nSi tiene instalado software de impresi\xf3n de %s que utiliza el daemon de\n"
    "impresi\xf3n OmbrinD, debe eliminar todas sus colas de impresi\xf3n de %s antes\n"
    "de instalar este paquete.\n"
    "\nNOTA: OmbrinD se encuentra en <directorio de instalaci\xf3n>/%s/%s\n",
    // 63
    "\n\xbf" "Desea continuar con la instalaci\xf3n? [sn] ",
    // 64
    "Leyendo el disquete %i\n",
    // 65
    "No se pudo determinar el espacio necesario para la instalaci\xf3n: falta isize.\n",
    // 66
    "\nLos siguientes procesos est\xe1n en ejecuci\xf3n.\n"
    "El instalador no puede continuar hasta que terminen:\n",
    // 67
    "\xbfQu\xe9 desea hacer?\n",
    // 68
    "1.  Esperar 30 segundos a que terminen estos procesos\n",
    // 69
    "2.  Salir de la instalaci\xf3n\n",
    // 70
    "\nSeleccione una opci\xf3n:  ",
    // 71
    "La instalaci\xf3n se detuvo: fall\xf3 esta orden:\n  %s\nVea el registro %s\n",
    // 72
    "La instalaci\xf3n se detuvo. Vea el registro %s\n",
    // 73
    "Instalado en %s: %d aviso(s) en el registro %s\n",
    // 74
    "No se instal\xf3 nada: no hay espacio libre suficiente. Registro: %s\n",
    // 75
    "No se instal\xf3 nada: falta un archivo de tama\xf1o en la ubicaci\xf3n de instalaci\xf3n. Registro: %s\n",
    // 76
    "No se instal\xf3 nada: la instalaci\xf3n no se confirm\xf3. Registro: %s\n",
    // 77
    "No se instal\xf3 nada: hay programas del paquete en ejecuci\xf3n. Registro: %s\n",
    // 78
    "No se instal\xf3 nada: el instalador debe ejecutarse como root. Registro: %s\n",
    // 79
    "La instalaci\xf3n se detuvo antes de terminar: hay programas del paquete en ejecuci\xf3n. Registro: %s\n",
    // 80
    "La instalaci\xf3n termin\xf3 antes de tiempo. Vea el registro %s\n",
    // 81
    "Uso: %s [DIR] [install DESTINO] [-v]\n"
    "Instala el paquete de impresi\xf3n desde la ubicaci\xf3n que contiene este programa.\n"
    "  DIR              crea el \xe1rea de trabajo en DIR (por omisi\xf3n /tmp)\n"
    "  install DESTINO  instala bajo DESTINO (por omisi\xf3n: donde est\xe1 el paquete, o /usr)\n"
    "  -v               muestra la versi\xf3n %s\n"
    "  -h, --help       muestra este texto\n"
    "  --list [DESTINO]       lista lo que contiene la instalaci\xf3n bajo DESTINO\n"
    "  --verify [DESTINO]     nombra lo que difiere del registro de instalaci\xf3n\n"
    "  --uninstall [DESTINO]  elimina el paquete instalado bajo DESTINO\n"
    "  --force-overwrite        se apropia de archivos ajenos que el paquete reemplazar\xed" "a\n"
    "  --target DESTINO         lo mismo que install DESTINO\n"
    "  --work-area DIR          lo mismo que DIR\n"
    "  --yes                    responde y a cada pregunta de si continuar\n"
    "  --wait, --no-wait        responde a la pregunta sobre programas del paquete en\n"
    "                           ejecuci\xf3n: esperar a que terminen, o parar\n"
    "  --report FICHERO         escribe el resultado de la ejecuci\xf3n en FICHERO, en JSON\n"
    "  --dry-run                muestra lo que la ejecuci\xf3n crear\xed" "a, cambiar\xed" "a y\n"
    "                           eliminar\xed" "a, sin cambiar nada\n"
    "Las respuestas se leen de la entrada est\xe1ndar. Estado de salida: 0 instalado\n"
    "o nada instalado por un motivo indicado, 1 fall\xf3 una orden, 2 sin \xe1rea de trabajo.\n"
    "Vea setup(1) y pkg.list(5).\n",
    // 82
    ",s,si,s\xed,",
    // 83
    ",n,no,",
    // 84
    "Se elimina el paquete instalado en %s: %d entradas de su registro de instalaci\xf3n.\n",
    // 85
    "\n\xbf" "Desea eliminar el paquete? [sn] ",
    // 86
    "No se elimin\xf3 nada.\n",
    // 87
    "No se elimin\xf3 nada: hay programas del paquete en ejecuci\xf3n.\n",
    // 88
    "No se elimin\xf3 nada: solo root puede eliminar el paquete.\n",
    // 89
    "Se conserva %s: contiene entradas que no son del paquete.\n",
    // 90
    "Se conserva %s, modificado desde su instalaci\xf3n, como %s\n",
    // 91
    "Paquete eliminado de %s: %d entradas. Registro: %s\n",
    // 92
    "%s: ya existe y no es del paquete\n",
    // 93
    "No se instal\xf3 nada: %d ruta(s) que el paquete reemplazar\xed" "a no son del paquete (--force-overwrite se las apropia). Registro: %s\n",
    // 94
    "Instalado en %s: %d aviso(s), %d ruta(s) ajenas apropiadas, en el registro %s\n",
    // 95
    "Instalado de nuevo en %s: el mismo paquete, nada cambi\xf3; %d aviso(s) en el registro %s\n",
    // 96
    "Se conserva %s: modificado desde su instalaci\xf3n. La versi\xf3n nueva es %s\n",
    // 97
    "Ejecuci\xf3n de prueba: lo anterior ocurri\xf3 en una copia privada de los ficheros de "
    "este sistema, ya desaparecida con su registro; aqu\xed no cambi\xf3 nada. Crear\xed" "a %d, "
    "cambiar\xed" "a %d y eliminar\xed" "a %d entradas:\n",
    // 98
    "%s: la ejecuci\xf3n de prueba necesita una copia privada de los ficheros de este sistema, "
    "que no se pudo hacer (%s: %s): no se hizo nada\n",
    // 99
    "No se cambi\xf3 nada: fall\xf3 esta orden:\n  %s\ny lo que la ejecuci\xf3n hab\xed" "a hecho se ha deshecho. Vea el registro %s\n",
    // 100
    "No se cambi\xf3 nada: la ejecuci\xf3n termin\xf3 antes de tiempo, y lo que hab\xed" "a hecho se ha deshecho. Registro: %s\n",
    // 101
    "Una ejecuci\xf3n anterior se interrumpi\xf3: lo que hab\xed" "a cambiado se ha deshecho (su diario %s).\n",
    // 102
    "Una ejecuci\xf3n anterior se interrumpi\xf3 al terminar: su instalaci\xf3n ya est\xe1 completa (su diario %s).\n",
    // 103
    "No se pudo restaurar %s (%s): el diario %s guarda lo que queda por deshacer para la pr\xf3xima ejecuci\xf3n.\n",
};
// clang-format on
