// The print-subsystem file, the queue scripts and launcher scripts.
#pragma once

extern const char ScriptShShell[];        // "#!/bin/sh"
extern const char ScriptCopyRight[];      // the banner; one %d for the year
extern const char SimpleScript[];         // the launcher template: three %s
extern const char ZorvoPrintqvxxScript[]; // the print queue template: six %s
extern const char ZorvoQVSFScript[];      // the spool filter queue template: two %s

// Detects the print spooler (BSD lpd, LPRng or CUPS) and writes .qv_cfg.
void createPrintingSubsystemFile(const char* appDir);
void createQueueScripts(const char* spool);
int generateZorvoPrintqvxxScript(const char* path, const char* shell, const char* tmpl);
int generateZorvoQVSFScript(const char* path, const char* shell, const char* tmpl,
                            const char* spoolQueueDir);
void GenSimpleScript(const char* path, const char* shell, const char* tmpl, const char* a,
                     const char* b, const char* c);
