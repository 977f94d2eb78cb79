/* C interface of the outside report library (report forms and their calculation modules),
 * loaded from the program's plugin folder when present. Texts are UTF-8, zero-terminated;
 * every text a plugin returns is allocated by the plugin and released with its own
 * ReportLibraryFree, so the two sides never mix their allocators. */
#ifndef LUMORA_TESTDEFS_REPORT_PLUGIN_H
#define LUMORA_TESTDEFS_REPORT_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* File name of the library inside the plugin folder. */
#define LUMORA_REPORT_LIBRARY_FILE "libQZReport2.so"

/* What GetReportFormInfo gives back. flags[1] is non-zero when the form has settings of
 * its own; flags[2] is non-zero for a form on melting data; flags[0] carries nothing the
 * program reads. Text fields may be null (read as empty). */
typedef struct LumoraReportFormInfo {
    unsigned char flags[3];
    char* caption;        /* the form's caption */
    char* algorithms;     /* the form's algorithm names, each followed by ";" */
    char* name_list;      /* items "algorithm=target name", each followed by ";" */
    char* extra;          /* not read by the program */
} LumoraReportFormInfo;

/* Information about a report form. algorithm "" asks for the names of every algorithm.
 * The plugin fills *info (zeroed by the caller). */
typedef void (*LumoraGetReportFormInfoFn)(const char* form_name, const char* algorithm, LumoraReportFormInfo* info);

/* The form's own setup dialog. description_xml may be "". mode is 2. On return *settings_out
 * holds the new settings text (or null), *changed is non-zero when the user accepted new
 * settings, and a non-null, non-empty *error_message means the call failed. */
typedef void (*LumoraShowSetupDialogFn)(const char* form_id, const char* program_name, const char* test_name,
                                        const char* description_xml, int32_t mode, const char* settings_in,
                                        char** settings_out, unsigned char* changed, char** error_message);

/* Display information of a report form: *kind is not read; *major and *minor are the form's
 * version. The plugin sets all three (the caller starts them at 0). */
typedef void (*LumoraGetQZRDisplayInfoFn)(const char* form_name, int32_t* kind, int32_t* major, int32_t* minor);

/* Releases a text the plugin returned. */
typedef void (*LumoraReportLibraryFreeFn)(char* text);

/* Exported symbol names. */
#define LUMORA_REPORT_GET_FORM_INFO "GetReportFormInfo"
#define LUMORA_REPORT_SHOW_SETUP "ShowSetupDialog"
#define LUMORA_REPORT_FREE "ReportLibraryFree"
#define LUMORA_REPORT_GET_DISPLAY_INFO "GetQZRDisplayInfo"

#ifdef __cplusplus
}
#endif

#endif
