// The engine's own cost of a start: a program with no Qt that attaches to the
// database FILE embedded through the client library (as the account SYSDBA,
// character set WIN1252), reads one row of RDB$DATABASE, and detaches; then the
// same with no attachment at all when called with "--vazio". What the first
// costs more than the second is the fixed cost every program attaching to the
// database pays in the engine (its start, the ICU libraries it looks for).
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>

using namespace Firebird;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "--vazio") == 0) return 0;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    try {
        IUtil* util = master->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
        IProvider* provider = master->getDispatcher();
        IAttachment* att = provider->attachDatabase(&status, argv[1], dpb->getBufferLength(&status), dpb->getBuffer(&status));
        ITransaction* tra = att->startTransaction(&status, 0, nullptr);
        IResultSet* rs = att->openCursor(&status, tra, 0, "SELECT 1 FROM RDB$DATABASE", 3, nullptr, nullptr, nullptr, nullptr, 0);
        rs->close(&status);
        tra->commit(&status);
        att->detach(&status);
        provider->release();
        dpb->dispose();
    } catch (const FbException& e) {
        char text[512];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "%s\n", text);
        status.dispose();
        return 1;
    }
    status.dispose();
    return 0;
}
