// The archive: its pieces, named by the disks file and checked against the
// site's checksums, joined in the work area, then uncompressed and unpacked.
#include "archive.h"
#include "checksums.h"
#include "globals.h"
#include "site.h"
#include "sitelists.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <string>
#include <vector>

// Each name from the disks file goes through RefuseUnsafeName first; only names found in the
// install directory are kept, and CheckPieces sees exactly that list before anything is joined.
void genZFile() {
    ChangeToWorkArea();
    GetDisksData(pZorvoInstallDir);
    std::vector<std::string> pieces;
    for (const std::string& name : DisksPieceNames(LineBuf)) {
        RefuseUnsafeName(name.c_str(), pZorvoInstallDir);
        // A listed piece that is absent here is skipped, but if the checksum file names it,
        // CheckPieces ends the run with it reported as missing.
        if (FindFile(pZorvoInstallDir, name.c_str()))
            pieces.push_back(name);
    }
    CheckPieces(pieces);
    for (const std::string& p : pieces) {
        const char* const name = p.c_str();
        // The pieces are appended with >> in the disks file's order, so that order decides the
        // bytes of the joined archive.
        char* const piece = SaveStr("%s/%s >> %s/%s.tar.Z", pZorvoInstallDir, name,
                                    pZorvoInstallDir, SETUP_ARCHIVE);
        SysCmd(-CMD_CAT, SYSCMD_FATAL, "%s", piece);
        PutMem(piece);
    }
}

void UnpackArchive() {
    genZFile();
    SysCmd(CMD_UNCOMPRESS, SYSCMD_FATAL, "%s/%s.tar.Z", pZorvoInstallDir, SETUP_ARCHIVE);
    ChangeToWorkArea();
    // The .tar left by the uncompress step is extracted, then deleted below.
    SysCmd(CMD_TAR_X, SYSCMD_FATAL, "%s/%s.tar", pZorvoInstallDir, SETUP_ARCHIVE);
    char* const tar = SaveStr("%s.tar", SETUP_ARCHIVE);
    DeleteFile(pZorvoInstallDir, tar);
    PutMem(tar);
}
