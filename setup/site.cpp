// The install site: the disks file, the copy of the listed files into the
// work area, the joined archive, and the installation from it.
#include "setup.h"
#include "utils/shellword.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kEndOfList = "end_of_list";
constexpr const char* kPkgDir = "pkg";

// Lower-case letters become upper-case ones, from the start of text up to the
// first place where the stop word begins.
void UpperCaseUpToEndOfList(char* text) {
    for (char* p = text; *p; ++p) {
        if (std::strncmp(p, kEndOfList.data(), kEndOfList.size()) == 0)
            break;
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    }
}

// The name of the disks file that GetDisksData read from dir.
const char* DisksFileName(const char* dir) {
    return FindFile(dir, "disks") ? "disks" : "DISKS";
}

// A name of the disks file that a command line would have to carry but the
// shell would interpret ends the run before it is used.
void RefuseUnsafeName(const char* name, const char* dir) {
    if (shellword::IsPlain(name))
        return;
    SetupFatal("the entry '%s' of the disks file %s/%s holds characters the installer cannot "
               "pass to the shell",
               name, dir, DisksFileName(dir));
}

// The work area without trailing slashes: a symbolic link planted at its name
// is then removed as a link by rm, not followed into what it points at.
std::string WithoutTrailingSlash(const char* path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Makes the work area afresh. Whatever is at its name is removed first; the
// directory is then made exclusively, so that nothing that appeared there in
// between (a link planted by someone else) is ever written through.
void MakeFreshWorkArea(const char* work) {
    DeleteFile(work, nullptr);
    // Never writable by group or others, whatever the umask.
    if (mkdir(work, 0755) != 0)
        SysError("can't make the work area %s afresh", work);
}

void ChangeToWorkArea() {
    if (chdir(pZorvoInstallDir) != 0)
        SysError("can't change to the work area %s", pZorvoInstallDir);
}

} // namespace

void GetDisksData(const char* dir) {
    if (GetFileContent(dir, "disks"))
        return;
    if (!GetFileContent(dir, "DISKS")) {
        char* const text = NlsTerminalText(nlsSetupStrCvt(21));
        ErrorMsg(2, 1, text, SETUP_MAKER);
    }
    UpperCaseUpToEndOfList(LineBuf);
}

int installFromSite(const char* work) {
    const std::string area = WithoutTrailingSlash(work);
    GetDisksData(pPathToSetup);
    const std::vector<std::string> names = DisksCopyNames(LineBuf);
    for (const std::string& name : names)
        RefuseUnsafeName(name.c_str(), pPathToSetup);
    MakeFreshWorkArea(area.c_str());
    for (const std::string& name : names)
        SysCmd(CMD_CP, SYSCMD_FATAL, "%s/%s %s", pPathToSetup, name.c_str(), area.c_str());
    Install();
    return 0;
}

void genZFile() {
    ChangeToWorkArea();
    GetDisksData(pZorvoInstallDir);
    std::vector<std::string> pieces;
    for (const std::string& name : DisksPieceNames(LineBuf)) {
        RefuseUnsafeName(name.c_str(), pZorvoInstallDir);
        if (FindFile(pZorvoInstallDir, name.c_str()))
            pieces.push_back(name);
    }
    CheckPieces(pieces);
    for (const std::string& p : pieces) {
        const char* const name = p.c_str();
        char* const piece = SaveStr("%s/%s >> %s/%s.tar.Z", pZorvoInstallDir, name,
                                    pZorvoInstallDir, SETUP_ARCHIVE);
        NoteUnloggedCommand(std::string("cat ") + piece);
        SysCmd(-CMD_CAT, SYSCMD_FATAL, "%s", piece);
        NoteUnloggedCommand({});
        PutMem(piece);
    }
}

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The SHA-256 of the file at path in lower-case hex; empty when it cannot be
// read.
std::string Sha256Of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!in || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        if (EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(in.gcount())) != 1)
            return {};
    if (in.bad())
        return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += kHex[md[i] >> 4];
        hex += kHex[md[i] & 0xf];
    }
    return hex;
}

} // namespace

void CheckPieces(const std::vector<std::string>& pieces) {
    const char* const work = pZorvoInstallDir;
    const char* sums = nullptr;
    for (const char* name : {SETUP_SUMS, SETUP_SUMS_UPPER})
        if (!sums && FindFile(work, name))
            sums = name;
    if (!sums)
        return; // a site without checksums installs as before
    const std::string sumsPath = std::string(work) + "/" + sums;
    std::ifstream in(sumsPath, std::ios::binary);
    if (!in)
        SetupFatal("cannot read the checksum file %s", sumsPath.c_str());
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ChecksumList list = ParseChecksums(text);
    if (list.badLine != 0)
        SetupFatal("line %d of the checksum file %s is no checksum line", list.badLine, sums);
    std::map<std::string, std::string>& listed = list.sums; // piece -> checksum
    for (const std::string& piece : pieces) {
        const auto it = listed.find(piece);
        if (it == listed.end())
            SetupFatal("the piece %s is not listed in the checksum file %s", piece.c_str(), sums);
        if (Sha256Of(std::string(work) + "/" + piece) != it->second)
            SetupFatal("the piece %s does not match its checksum in %s: it was changed",
                       piece.c_str(), sums);
        listed.erase(it);
    }
    if (!listed.empty())
        SetupFatal("the piece %s listed in the checksum file %s is missing",
                   listed.begin()->first.c_str(), sums);
}

int Install() {
    if (!readyForInstallation())
        return 0;
    genZFile();
    SysCmd(CMD_UNCOMPRESS, SYSCMD_FATAL, "%s/%s.tar.Z", pZorvoInstallDir, SETUP_ARCHIVE);
    ChangeToWorkArea();
    SysCmd(CMD_TAR_X, SYSCMD_FATAL, "%s/%s.tar", pZorvoInstallDir, SETUP_ARCHIVE);
    char* const tar = SaveStr("%s.tar", SETUP_ARCHIVE);
    DeleteFile(pZorvoInstallDir, tar);
    PutMem(tar);

    const char* const spool = SETUP_SPOOL_DIR;
    if (!pCurrentInstallDir) {
        createInstallationDirectories(pTargetInstallDir);
        createPrintingSubsystemFile(pAppDir);
        createQueueScripts(spool);
        CreateFile(spool, nullptr, "775", nullptr, nullptr);
        char* const download = SaveStr("%s/%s/__qva_download__", spool, SETUP_PRODUCT);
        CreateFile(download, nullptr, "777", nullptr, nullptr);
        PutMem(download);
    } else {
        createPrintingSubsystemFile(pAppDir);
        createQueueScripts(spool);
    }
    if (ProcessPkgList(kPkgDir) != 0) {
        SetSetupOutcome(SetupOutcome::StoppedForPrograms);
        return 1;
    }

    // The package's terminal and spool filter programs run with their owner's
    // rights.
    SysCmd(CMD_CHMOD, SYSCMD_QUIET, "755 %s/%s", pTargetInstallDir, SETUP_MAKER);
    for (const char* program : {"qvrqvxxtty", "qvsf"})
        SysCmd(CMD_CHMOD, SYSCMD_WARN, "4755 %s/%s", pAppDir, program);
    return 0;
}
