// The installer's messages in German, ISO 8859-1 encoded: every non-ASCII
// byte is written as an escape. Entries 15, 16, 57 and 58 are the English texts.
#include "messages.h"

// The layout is kept by hand: a literal is split after a hex escape that a hex
// digit follows ("\xf6" "f"), and the two halves stay on one line.
// clang-format off
const char* const NLS_GERMAN[NLS_SETUP_TEXTS] = {
    // 0
    "~e Hilfe beenden",
    // 1
    "~c Inhalt",
    // 2
    "~b Zur\xfc" "ck",
    // 3
    "FEHLER: %s konnte nicht ge\xf6" "ffnet werden",
    // 4
    "Die Diskette kann nicht ausgeworfen werden.\n"
    "Bitte beenden Sie alle anderen Anwendungen (Dateimanager, Shell), die das "
    "Diskettenlaufwerk verwenden k\xf6nnten, und dr\xfc" "cken Sie die Eingabetaste\n",
    // 5
    "Die Diskette wird nicht erkannt.\n",
    // 6
    "Bitte legen Sie die Installationsdiskette %i ein und dr\xfc" "cken Sie die "
    "Eingabetaste",
    // 7
    "\nGeben Sie das neue Installationsverzeichnis ein [%s]: ",
    // 8
    "M\xf6" "chten Sie %s verwenden",
    // 9
    "M\xf6" "chten Sie zum Setup-Men\xfc zur\xfc" "ckkehren",
    // 10
    "Dieser Eintrag muss der vollst\xe4ndige Pfad des Installationsverzeichnisses "
    "sein.\n",
    // 11
    "Sie m\xfcssen ein Installationsverzeichnis angeben, das dazu dient,",
    // 12
    "das Zorvo-Verzeichnis mit seinen Hilfsdateien und -verzeichnissen",
    // 13
    "zu installieren. Dieses Programm legt das Installationsverzeichnis",
    // 14
    "an, falls es noch nicht existiert.",
    // 15
    "\t\t\"wrong number of arguments to interface program\" \\\n",
    // 16
    "\t\t\"consult your system administrator\" \\\n",
    // 17
    "den Installationsort anzulegen. Dieses Programm legt das",
    // 18
    "Installationsverzeichnis an, falls es noch nicht existiert.",
    // 19
    "FEHLER: Installationsdiskette 0 nicht gefunden\n",
    // 20
    "\nWarnung: Wenn Sie ein anderes Installationsverzeichnis festlegen, werden alle "
    "eingerichteten Druckwarteschlangen ung\xfcltig [%s]\n ",
    // 21
    "Datei %sInstall/disks kann nicht ge\xf6" "ffnet werden",
    // 22
    "\nDiskette %i wird erstellt ",
    // 23
    "\nBitte legen Sie eine DOS-formatierte Diskette (%i) ein und dr\xfc" "cken Sie die "
    "Eingabetaste",
    // 24
    "Datei /floppy/floppy0/disks kann nicht ge\xf6" "ffnet werden\n",
    // 25
    "Bitte legen Sie die Installationsdiskette %i ein und dr\xfc" "cken Sie die "
    "Eingabetaste\n",
    // 26
    "Datei %s/disks kann nicht ge\xf6" "ffnet werden\n",
    // 27
    "\nKonfiguration wird \xfc" "bernommen\n",
    // 28
    "alle anhalten",
    // 29
    "\nGer\xe4t /dev/%s nicht gefunden \n",
    // 30
    "Geben Sie den Namen des Clients ein, bevor Sie ihn registrieren.\n"
    "Dr\xfc" "cken Sie <Eingabe>, um fortzufahren",
    // 31
    "\nZorvo-Druckd\xe4mon wird gestartet.\n",
    // 32
    "\nZorvo-Druckd\xe4mon wird beendet.\n",
    // 33
    "\nVorhandene Drucker werden entfernt \n",
    // 34
    "Geben Sie den Namen des zu entfernenden Druckers ein: ",
    // 35
    "%s ist angemeldet\n"
    "Sie m\xfcssen als root angemeldet sein, um %s auszuf\xfchren\n",
    // 36
    "\nDr\xfc" "cken Sie <Eingabe>, um fortzufahren. ",
    // 37
    "\nGeben Sie den Namen des zu entfernenden Druckers ein: ",
    // 38
    "%s wurde gespeichert. M\xf6" "chten Sie es aktualisieren",
    // 39
    "                  die Gesamtgr\xf6\xdf" "e von offset_files wird zum Verkleinern der "
    "Datei disk1 verwendet. \n",
    // 40
    "_deaktiviert,_aktiviert",
    // 41
    "_Nein,_Ja",
    // 42
    "\nVorhandenes Installationsverzeichnis [%s]\n ",
    // 43
    "Liste der vorhandenen Drucker:\n ",
    // 44
    "Liste der gespeicherten Drucker:\n",
    // 45
    "keine,GUI,TTY",
    // 46
    "_Arbeitsplatzrechner an Drucker,_Arbeitsplatzrechner an Druckserver,_Druckserver "
    "an Drucker",
    // 47
    "_TCP/IP,_lokales Ger\xe4t",
    // 48
    "_Standardfunktionen,_benutzerdefinierte Funktionsauswahl",
    // 49
    "In %s ist nicht genug Speicherplatz f\xfcr die Installation vorhanden. Der "
    "tempor\xe4re Arbeitsbereich sollte mindestens %e Byte gro\xdf sein. Starten Sie "
    "die Installation erneut mit einem Arbeitsbereich, der genug Platz bietet. \n"
    "z. B.: 1. Verwenden Sie /new_work_area_path anstelle von /tmp\n"
    "       2. F\xfchren Sie `setup /new_work_area_path` aus\n",
    // 50
    "_keine,    ,_TTY",
    // 51
    "\nPPD-Dateien ppd/* nicht gefunden \n",
    // 52
    "Bitte legen Sie die Installationsdiskette %i ein\n",
    // 53
    "Bitte legen Sie eine DOS-formatierte Diskette (%i) ein\n",
    // 54
    "Die folgenden Pakete m\xfcssen entfernt werden, damit die Installation "
    "einwandfrei verl\xe4uft:\n"
    " %s\n"
    "M\xf6" "chten Sie mit der Aktualisierung fortfahren",
    // 55
    "In %s ist nicht genug Speicherplatz f\xfcr die Installation vorhanden. Der "
    "Installationsbereich sollte mindestens %e Byte gro\xdf sein. Starten Sie die "
    "Installation erneut mit einem Installationsbereich, der genug Platz bietet. \n"
    "z. B.: 1. Verwenden Sie /new_install_path anstelle des Standardorts\n"
    "       2. F\xfchren Sie 'setup install /new_install_path' aus\n",
    // 56
    "Es ist nicht genug Speicherplatz f\xfcr die Installation vorhanden. Da Sie ein "
    "Arbeitsverzeichnis, %s, auf derselben Partition wie das gew\xe4hlte "
    "Installationsverzeichnis, %s, verwenden, ben\xf6tigt diese Installation %e Byte "
    "freien Speicher. Bitte starten Sie die Installation erneut und geben Sie einen "
    "anderen Ort f\xfcr das Arbeitsverzeichnis oder das Installationsverzeichnis an. "
    "Hilfe zur Syntax finden Sie in der Readme-Datei.",
    // 57
    "",
    // 58
    "setup: ERROR",
    // 59
    "OmbrinD %s beendet\n",
    // 60
    "Version konnte nicht ermittelt werden",
    // 61
    "\nFEHLER: Sie versuchen, eine falsche Version der Software Tandrel Services for "
    "Unix Systems auf diesen Rechner zu laden.\n",
    // 62
    "\nWenn derzeit Druckersoftware von %s installiert ist, die den Druckd\xe4mon\n"
    "OmbrinD verwendet, m\xfcssen Sie vor der Installation dieses Pakets alle\n"
    "Druckwarteschlangen von %s l\xf6schen.\n"
    "\nHINWEIS: OmbrinD befindet sich in <Installationsverzeichnis>/%s/%s\n",
    // 63
    "\nM\xf6" "chten Sie mit der Installation fortfahren? [yn] ",
    // 64
    "Diskette %i wird gelesen\n",
    // 65
    "Der f\xfcr die Installation ben\xf6tigte Speicherplatz kann nicht ermittelt "
    "werden, isize fehlt.\n",
    // 66
    "\nDie folgenden Prozesse laufen.\n"
    "Das Installationsprogramm kann erst fortfahren, wenn sie beendet sind:\n",
    // 67
    "Was m\xf6" "chten Sie tun?\n",
    // 68
    "1.  30 Sekunden warten, bis diese Prozesse beendet sind\n",
    // 69
    "2.  Installation abbrechen\n",
    // 70
    "\nGeben Sie Ihre Auswahl ein:  ",
    // 71
    "Die Installation wurde abgebrochen: dieser Befehl schlug fehl:\n  %s\nSiehe das Protokoll %s\n",
    // 72
    "Die Installation wurde abgebrochen. Siehe das Protokoll %s\n",
    // 73
    "Installiert in %s: %d Warnung(en) im Protokoll %s\n",
    // 74
    "Nichts wurde installiert: es ist nicht genug Platz frei. Protokoll: %s\n",
    // 75
    "Nichts wurde installiert: eine Gr\xf6\xdf" "endatei fehlt am Installationsort. Protokoll: %s\n",
    // 76
    "Nichts wurde installiert: die Installation wurde nicht best\xe4tigt. Protokoll: %s\n",
    // 77
    "Nichts wurde installiert: Programme des Pakets laufen. Protokoll: %s\n",
    // 78
    "Nichts wurde installiert: das Installationsprogramm muss als root laufen. Protokoll: %s\n",
    // 79
    "Die Installation endete vorzeitig: Programme des Pakets laufen. Protokoll: %s\n",
    // 80
    "Die Installation endete vorzeitig. Siehe das Protokoll %s\n",
    // 81
    "Aufruf: %s [VERZ] [install ZIEL] [-v]\n"
    "Installiert das Druckpaket vom Installationsort, der dieses Programm enth\xe4lt.\n"
    "  VERZ          legt den Arbeitsbereich in VERZ an (Vorgabe /tmp)\n"
    "  install ZIEL  installiert unter ZIEL (Vorgabe: wo das Paket ist, sonst /usr)\n"
    "  -v            zeigt die Version %s\n"
    "  -h, --help    zeigt diesen Text\n"
    "  --list [ZIEL]       listet, was die Installation unter ZIEL enth\xe4lt\n"
    "  --verify [ZIEL]     nennt, was vom Installationsprotokoll abweicht\n"
    "  --uninstall [ZIEL]  entfernt das unter ZIEL installierte Paket\n"
    "  --force-overwrite   \xfc" "bernimmt fremde Dateien, die das Paket ersetzen w\xfcrde\n"
    "  --target ZIEL       wie install ZIEL\n"
    "  --work-area VERZ    wie VERZ\n"
    "  --yes               beantwortet jede Frage, ob es weitergehen soll, mit y\n"
    "  --wait, --no-wait   beantwortet die Frage nach laufenden Programmen des Pakets:\n"
    "                      auf ihr Ende warten oder abbrechen\n"
    "  --report DATEI      schreibt das Ergebnis des Laufs als JSON in DATEI\n"
    "  --dry-run           zeigt, was der Lauf anlegen, \xe4ndern und entfernen w\xfcrde,\n"
    "                      ohne etwas zu \xe4ndern\n"
    "Die Antworten auf Fragen kommen von der Standardeingabe. Exit-Status: 0 installiert\n"
    "oder aus einem genannten Grund nichts installiert, 1 ein Befehl schlug fehl, 2 kein Arbeitsbereich.\n"
    "Siehe setup(1) und pkg.list(5).\n",
    // 82
    ",y,",
    // 83
    ",n,",
    // 84
    "Das in %s installierte Paket wird entfernt: %d Eintr\xe4ge seines Installationsprotokolls.\n",
    // 85
    "\nM\xf6" "chten Sie das Paket entfernen? [yn] ",
    // 86
    "Nichts wurde entfernt.\n",
    // 87
    "Nichts wurde entfernt: Programme des Pakets laufen.\n",
    // 88
    "Nichts wurde entfernt: nur root kann das Paket entfernen.\n",
    // 89
    "%s bleibt: es enth\xe4lt Eintr\xe4ge, die nicht zum Paket geh\xf6ren.\n",
    // 90
    "%s, seit der Installation ge\xe4ndert, bleibt als %s erhalten\n",
    // 91
    "Paket aus %s entfernt: %d Eintr\xe4ge. Protokoll: %s\n",
    // 92
    "%s: schon vorhanden und nicht vom Paket\n",
    // 93
    "Nichts wurde installiert: %d Pfad(e), die das Paket ersetzen w\xfcrde, geh\xf6ren nicht zum Paket (--force-overwrite \xfc" "bernimmt sie). Protokoll: %s\n",
    // 94
    "Installiert in %s: %d Warnung(en), %d fremde(r) Pfad(e) \xfc" "bernommen, im Protokoll %s\n",
    // 95
    "Erneut in %s installiert: dasselbe Paket, nichts hat sich ge\xe4ndert; %d Warnung(en) im Protokoll %s\n",
    // 96
    "%s bleibt: seit der Installation ge\xe4ndert. Die neue Version ist %s\n",
    // 97
    "Probelauf: der Lauf oben fand in einer privaten Kopie der Dateien dieses Systems statt, "
    "die mit ihrem Protokoll verschwunden ist; hier hat sich nichts ge\xe4ndert. Er w\xfcrde %d "
    "Eintr\xe4ge anlegen, %d \xe4ndern und %d entfernen:\n",
    // 98
    "%s: der Probelauf braucht eine private Kopie der Dateien dieses Systems, die sich nicht "
    "anlegen lie\xdf (%s: %s): nichts wurde getan\n",
    // 99
    "Nichts wurde ge\xe4ndert: dieser Befehl schlug fehl:\n  %s\nund was der Lauf getan hatte, ist r\xfc" "ckg\xe4ngig gemacht. Siehe das Protokoll %s\n",
    // 100
    "Nichts wurde ge\xe4ndert: der Lauf endete vorzeitig, und was er getan hatte, ist r\xfc" "ckg\xe4ngig gemacht. Protokoll: %s\n",
    // 101
    "Ein fr\xfcherer Lauf wurde abgebrochen: was er ge\xe4ndert hatte, ist r\xfc" "ckg\xe4ngig gemacht (sein Journal %s).\n",
    // 102
    "Ein fr\xfcherer Lauf wurde beim Abschluss abgebrochen: seine Installation ist jetzt vollst\xe4ndig (sein Journal %s).\n",
    // 103
    "%s konnte nicht zur\xfc" "ckgestellt werden (%s): das Journal %s bewahrt, was noch r\xfc" "ckg\xe4ngig zu machen ist, f\xfcr den n\xe4" "chsten Lauf.\n",
};
// clang-format on
