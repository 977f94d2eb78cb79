/* A stand-in for the outside report library with the forms the test editor names: "hla2"
 * (the HLA report, with settings of its own) and "quality" (a Cp_All calculation module with
 * two algorithms). Built a second time without ShowSetupDialog. */
#include <stdlib.h>
#include <string.h>

#include "testdefs/report_plugin.h"

/* Default visibility keeps the marked functions findable by name in the built library, even when
   the build hides symbols by default. The helpers are static and stay private to it. */
#define EXPORT __attribute__((visibility("default")))

/* The copy comes from malloc and belongs to the caller, who gives it back through
   ReportLibraryFree. The result is NULL when memory runs out. */
static char* Copy(const char* text) {
    size_t n = strlen(text) + 1;
    char* out = (char*)malloc(n);
    if (out) memcpy(out, text, n);
    return out;
}

/* A single block sized for all three texts and one terminator, so the strcpy and the two strcat
   calls fill it exactly. The caller owns it, as with Copy. */
static char* Join3(const char* a, const char* b, const char* c) {
    size_t n = strlen(a) + strlen(b) + strlen(c) + 1;
    char* out = (char*)malloc(n);
    if (!out) return NULL;
    strcpy(out, a);
    strcat(out, b);
    strcat(out, c);
    return out;
}

/* Texts handed out by this library are allocated with its own malloc, so they have to be released
   here and not by the caller's allocator. NULL is accepted, as free ignores it. */
EXPORT void ReportLibraryFree(char* text) { free(text); }

/* "quality" reports 2 and 14, while every other name, known or not, reports 1 and 0. There is no
   failure result. */
EXPORT void GetQZRDisplayInfo(const char* form_name, int32_t* kind, int32_t* major, int32_t* minor) {
    *kind = 7;
    *major = strcmp(form_name, "quality") == 0 ? 2 : 1;
    *minor = strcmp(form_name, "quality") == 0 ? 14 : 0;
}

/* Writes only the fields that apply to the form and leaves the others as the caller set them, so
   the caller must clear the structure first. An unknown form gets an empty caption and nothing
   else. */
EXPORT void GetReportFormInfo(const char* form_name, const char* algorithm, LumoraReportFormInfo* info) {
    if (strcmp(form_name, "hla2") == 0) {
        info->flags[1] = 1;
        info->flags[2] = 1;
        info->caption = Copy("HLA typing report");
        info->algorithms = Copy("");
        info->name_list = Copy("");
        return;
    }
    /* The algorithm is compared with regard to case: "QP2" yields "QP2=Mycoplasma;" alone, while
       "" or "qp2" falls through to the list with the names of both algorithms. */
    if (strcmp(form_name, "quality") == 0) {
        info->flags[1] = 1;
        info->caption = Copy("Qualitative package");
        info->algorithms = Copy("QP1;QP2;");
        if (strcmp(algorithm, "QP1") == 0)
            info->name_list = Copy("QP1=Chlamydia;QP1=IC;");
        else if (strcmp(algorithm, "QP2") == 0)
            info->name_list = Copy("QP2=Mycoplasma;");
        else
            info->name_list = Copy("QP1=Chlamydia;QP1=IC;QP2=Mycoplasma;");
        info->extra = Copy("unused");
        return;
    }
    info->caption = Copy("");
}

#ifndef LUMORA_TEST_NO_SETUP
/* The incoming settings text selects the outcome. Each path writes only its own outputs: an error
   sets just error_message, and a cancel sets nothing. The caller must therefore preset
   settings_out, changed and error_message before the call. */
EXPORT void ShowSetupDialog(const char* form_id, const char* program_name, const char* test_name,
                            const char* description_xml, int32_t mode, const char* settings_in, char** settings_out,
                            unsigned char* changed, char** error_message) {
    (void)program_name;
    /* The form is checked before the mode, so an unknown form with a wrong mode is reported as an
       unknown form. */
    if (strcmp(form_id, "hla2") != 0 && strcmp(form_id, "quality") != 0) {
        *error_message = Join3("Unknown report form \"", form_id, "\"");
        return;
    }
    if (mode != 2) {
        *error_message = Copy("Unexpected mode");
        return;
    }
    if (strcmp(settings_in, "keep") == 0) return; /* the user cancelled */
    if (strcmp(settings_in, "describe") == 0) { /* hands back the description it was given */
        *settings_out = Copy(description_xml);
        *changed = 1;
        return;
    }
    if (strcmp(settings_in, "clear") == 0) { /* accepted, with no settings left */
        *settings_out = Copy("");
        *changed = 1;
        return;
    }
    *settings_out = Join3(settings_in, ";edited for ", test_name);
    *changed = 1;
}
#endif

/* ---- The rest of the library's entry points: each call is recorded (in memory, and appended
 * to the file $LUMORA_TEST_REPORT_LOG when set); the tests read the record through
 * TestReportLog and make the library call the program back through TestReportCall. A call
 * fails with the text of $LUMORA_TEST_REPORT_ERROR when that names the entry point. */
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>

/* The record is one terminated text with a line feed after each call. It is NULL before the first
   call and after a clear, and the size leaves out the terminator. */
static char* g_log = NULL;
static size_t g_log_size = 0;
/* The callbacks copied from Initialize, meaningful only while g_initialized is 1. */
static LumoraReportHost g_host;
static int g_initialized = 0;
/* The tube callback and its host come from ShowResults, not from Initialize, so they are usable
   without the table above. */
static LumoraSelectTubeFn g_select_tube = NULL;
static void* g_select_host = NULL;

/* Appends one line to the record in memory and, if asked, to a file. A line longer than 4095 bytes
   is cut by vsnprintf. For the first call "ClosePreview" (12 bytes), 14 bytes are allocated, for
   the text, the line feed and the terminator, and the size becomes 13. */
static void Record(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    size_t n = strlen(line);
    /* The result goes to a separate pointer because a failed realloc leaves the old block alive.
       The earlier record then stays intact, and only this line is lost. */
    char* grown = (char*)realloc(g_log, g_log_size + n + 2);
    if (!grown) return;
    g_log = grown;
    memcpy(g_log + g_log_size, line, n);
    g_log[g_log_size + n] = '\n';
    g_log_size += n + 1;
    g_log[g_log_size] = '\0';
    /* The variable is read at each call, so it can be set or changed while the library is loaded.
       Opening and closing the file each time pushes the line out of the stdio buffer before the
       entry point goes on. */
    const char* file = getenv("LUMORA_TEST_REPORT_LOG");
    if (file && *file) {
        FILE* f = fopen(file, "a");
        if (f) {
            fprintf(f, "%s\n", line);
            fclose(f);
        }
    }
}

/* Turns a null value, a value of another kind and a null text into "", so the result can go
   straight to file and string functions. The text still belongs to the value. */
static const char* Text(const LumoraReportValue* v) {
    return v && v->kind == LUMORA_VALUE_TEXT && v->text ? v->text : "";
}

/* The failure text for an entry point, or NULL. */
static char* Failure(const char* entry) {
    /* The variable is compared with the whole name, so it makes one entry point fail at a time.
       The caller of the entry point takes over the returned text. */
    const char* spec = getenv("LUMORA_TEST_REPORT_ERROR");
    if (!spec || strcmp(spec, entry) != 0) return NULL;
    return Join3("The report library failed in ", entry, "");
}

/* Gives out a copy that the caller frees, so a later Record or clear cannot invalidate it. An
   empty record comes back as "" and not as NULL. */
EXPORT char* TestReportLog(void) { return Copy(g_log ? g_log : ""); }

/* Resetting the pointer along with the size lets the next realloc start from nothing, and keeps
   the destructor from freeing the block twice after a clear. */
EXPORT void TestReportLogClear(void) {
    free(g_log);
    g_log = NULL;
    g_log_size = 0;
}

/* The record goes with the library. */
__attribute__((destructor)) static void FreeRecord(void) { TestReportLogClear(); }

/* Makes the library call the program back: "data" (a: data, b: hash), "field" (a: sample,
 * b: field, c: value), "protocol", "progress" (a: "1" to show, b: percent, c: text),
 * "settings" (a: text), "tube" (a: well name). Returns 0 when the callback is not there. */
EXPORT int TestReportCall(const char* what, const char* a, const char* b, const char* c) {
    /* The values point at the caller's texts without copying them, so a callback may use them only
       while it runs. */
    LumoraReportValue va = {LUMORA_VALUE_TEXT, 0, a}, vb = {LUMORA_VALUE_TEXT, 0, b}, vc = {LUMORA_VALUE_TEXT, 0, c};
    /* Handled before the g_initialized check, because this callback depends on ShowResults alone. */
    if (strcmp(what, "tube") == 0) {
        if (!g_select_tube) return 0;
        g_select_tube(g_select_host, a);
        return 1;
    }
    if (!g_initialized) return 0;
    /* Each branch asks for both the name and its callback. A known name with a null callback
       therefore falls through to the last else and returns 0, just like an unknown name. */
    if (strcmp(what, "data") == 0 && g_host.set_report_data_and_save) g_host.set_report_data_and_save(g_host.host, &va, &vb);
    else if (strcmp(what, "field") == 0 && g_host.set_sample_info_field) g_host.set_sample_info_field(g_host.host, &va, &vb, &vc);
    else if (strcmp(what, "protocol") == 0 && g_host.create_protocol_xml_file) g_host.create_protocol_xml_file(g_host.host);
    else if (strcmp(what, "progress") == 0 && g_host.show_report_progress)
        g_host.show_report_progress(g_host.host, (unsigned char)atoi(a), atoi(b), c);
    else if (strcmp(what, "settings") == 0 && g_host.store_test_report_settings) g_host.store_test_report_settings(g_host.host, &va);
    else return 0;
    return 1;
}

EXPORT void Initialize(uint64_t application_window, const char* forms, const char* version, int32_t language,
                       const LumoraReportHost* host, int32_t reserved) {
    (void)application_window;
    /* Recorded before the host is looked at, so a call with a null host still shows up in the
       record while g_host stays untouched. */
    Record("Initialize %s %s %d %d", forms, version, (int)language, (int)reserved);
    if (host) {
        /* The table is copied and need not outlive this call, but the host pointer inside it is
           passed back later and must stay valid. */
        g_host = *host;
        g_initialized = 1;
    }
}

/* Looks at the first 1048575 bytes of the file at most, and the search ends at the first zero
   byte. A file that cannot be opened counts as not holding the text. */
static int FileHolds(const char* file, const char* text) {
    FILE* f = fopen(file, "rb");
    if (!f) return 0;
    /* Static because a megabyte is much for the stack, so two threads must not run this at once. */
    static char buf[1 << 20];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    return strstr(buf, text) != NULL;
}

EXPORT void ShowResults(uint64_t parent_window, const char* xml_file, const char* analysis_name, const char* test_number,
                        LumoraSelectTubeFn select_tube, void* host, unsigned char* shown, char** error_message) {
    (void)parent_window;
    /* Only the part from the last dot is recorded: "/tmp/a1/run.xml" gives ".xml". The record thus
       stays the same whichever temporary folder is used. */
    Record("ShowResults %s [%s] [%s]", strrchr(xml_file, '.') ? strrchr(xml_file, '.') : xml_file, analysis_name, test_number);
    /* Kept for the "tube" call of TestReportCall, and stored even when this call goes on to report
       a failure. */
    g_select_tube = select_tube;
    g_select_host = host;
    *error_message = Failure("ShowResults");
    *shown = *error_message == NULL && FileHolds(xml_file, "<protocol");
}

EXPORT void CloseResults(void) { Record("CloseResults"); }
EXPORT void ResizeResultsForm(uint64_t parent_window) { (void)parent_window; Record("ResizeResultsForm"); }
EXPORT void ChangePositionColInResults(int32_t by_protocol) { Record("ChangePositionColInResults %d", (int)by_protocol); }
EXPORT void ChangeStatusTubes(const char* wells) { Record("ChangeStatusTubes [%s]", wells); }

EXPORT void GetGroupChannelsColor(char** colors_xml) {
    Record("GetGroupChannelsColor");
    *colors_xml = Copy("<?xml version=\"1.0\" encoding=\"UTF-16\"?><groups><group Position=\"A1\"><channels>"
                      "<channel ID=\"0\" Color=\"$000000FF\"/></channels></group></groups>");
}

EXPORT void PrepareReportsForXMLFile(const char* xml_file, const char* analysis_name, int32_t reserved,
                                     LumoraProgressFn progress, void* progress_data, char** error_message) {
    /* Whether the file holds a protocol is only written to the record. It does not decide the
       outcome of the call. */
    Record("PrepareReportsForXMLFile %d [%s] %s", (int)reserved, analysis_name,
           FileHolds(xml_file, "<protocol") ? "protocol" : "no protocol");
    /* Both reports are made before the function returns, first with 1 and then with 4, so the
       caller sees an unfinished and a finished state. */
    if (progress) {
        progress(1, 4, progress_data);
        progress(4, 4, progress_data);
    }
    *error_message = Failure("PrepareReportsForXMLFile");
}

EXPORT void ShowPreview(uint64_t window, int32_t mode, char** error_message) {
    /* The window value differs from run to run, so the record tells only whether there is one. */
    Record("ShowPreview %s %d", window ? "window" : "no window", (int)mode);
    *error_message = Failure("ShowPreview");
}

EXPORT void ClosePreview(void) { Record("ClosePreview"); }

/* The three PDF settings are printed as one group of digits. With values of 0 and 1, "pdf=101"
   means high resolution on, compression off and embedded fonts on. */
static void RecordParams(const char* entry, const LumoraExportParams* p) {
    Record("%s kind=%d header=%d date=%d pdf=%d%d%d jpeg=%d/%d/%d", entry, (int)p->picture_kind, p->report_header,
           p->date_signature, p->pdf_high_resolution, p->pdf_compression, p->pdf_embedded_fonts, (int)p->jpeg_quality,
           (int)p->jpeg_resolution, p->jpeg_cut_page);
}

/* Two pages of one report for every sample of the protocol ("<IDGroup>" items); with
   LUMORA_TEST_REPORT_PICTURES set, of its first that many samples only, without a word. */
EXPORT void ExportReport(const LumoraReportValue* xml_file, const LumoraExportParams* params, char** error_message) {
    RecordParams("ExportReport", params);
    *error_message = Failure("ExportReport");
    /* Leaves before the folder is made, so a failing export produces no files, although its
       parameters are already recorded. */
    if (*error_message) return;
    const char* folder = Text(&params->folder);
    /* The result is ignored because the folder may exist already. Only the last part of the path
       is created, so its parent must be there. */
    mkdir(folder, 0700);
    FILE* in = fopen(Text(xml_file), "rb");
    if (!in) return;
    static char buf[1 << 20];
    size_t n = fread(buf, 1, sizeof buf - 1, in);
    fclose(in);
    buf[n] = '\0';
    const char* limit = getenv("LUMORA_TEST_REPORT_PICTURES");
    /* Without a limit the count starts at -1 and only moves further from 0, so it never stops the
       loop. A value of "2" stops after two samples, and "0" allows none. */
    int left = limit && *limit ? atoi(limit) : -1;
    for (const char* at = strstr(buf, "<IDGroup>"); at && left != 0; at = strstr(at + 1, "<IDGroup>"), --left) {
        const char* name = strstr(at, "<name>");
        if (!name) break;
        /* Skips the six characters of the opening tag, so the name starts right behind it. */
        name += 6;
        const char* end = strstr(name, "</name>");
        /* An unclosed name or one longer than 200 bytes ends the whole export, not just this
           sample. It also bounds what the name adds to the path. */
        if (!end || end - name > 200) break;
        for (int page = 1; page <= 2; ++page) {
            char path[4096];
            /* For a sample S1 exported as PDF, the pages become "Image_S1_page.pdf" and
               "Image_S1_page.2.pdf". */
            snprintf(path, sizeof path, "%s/Image_%.*s_page%s.%s", folder, (int)(end - name), name, page == 1 ? "" : ".2",
                     params->picture_kind == 2 ? "jpg" : "pdf");
            FILE* out = fopen(path, "wb");
            if (out) {
                fprintf(out, "page %d of %.*s", page, (int)(end - name), name);
                fclose(out);
            }
        }
    }
}

EXPORT void ExportResults(const char* target_file, const LumoraExportParams* params, char** error_message) {
    RecordParams("ExportResults", params);
    *error_message = Failure("ExportResults");
    /* The file is written whether or not a failure was set above, unlike in ExportReport. */
    FILE* out = fopen(target_file, "wb");
    if (out) {
        fprintf(out, "<results kind=\"%d\"/>", (int)params->picture_kind);
        fclose(out);
    }
}

EXPORT void SaveCalculatedResultsToLM(void) { Record("SaveCalculatedResultsToLM"); }
