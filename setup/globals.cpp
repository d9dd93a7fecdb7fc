// The installer's globals, settled by the start-up.
#include "globals.h"

char* pZorvoInstallDir = nullptr;
char* pPathToSetup = nullptr;
char* pCmdLineInstallDir = nullptr;
char* pCurrentInstallDir = nullptr;
char* pTargetInstallDir = nullptr;
char* pAppDir = nullptr;
char flCreatedTmpDir = 0;
char flAssumeYes = 0;
int nProgramsAnswer = 0;
const char* const pBinaryInstanceCheckList = ",qvadmin,qvqadmin,ombrin,qvrqvxxtty,QVQ,QVRM,qvsf,";
const char* InstallInfo[6] = {};
const char* InstallSiteInfo[5] = {};
