/* C interface of the outside report library (report forms and their calculation modules),
 * loaded from the program's plugin folder when present. Texts are UTF-8, zero-terminated;
 * every text a plugin returns is allocated by the plugin and released with its own
 * ReportLibraryFree, so the two sides never mix their allocators. Every entry point and every
 * callback runs on the program's user-interface thread; the library calls back only while one
 * of its own entry points runs. Window handles are the native window ids of the program's
 * widgets. */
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

/* A value passed where the library takes a variant: empty, a whole number or a text. */
enum { LUMORA_VALUE_EMPTY = 0, LUMORA_VALUE_INT = 1, LUMORA_VALUE_TEXT = 2 };
typedef struct LumoraReportValue {
    int32_t kind;
    int32_t number;   /* LUMORA_VALUE_INT */
    const char* text; /* LUMORA_VALUE_TEXT; owned by the caller */
} LumoraReportValue;

/* The parameters of the two export calls, in the order the program always passed them. */
typedef struct LumoraExportParams {
    LumoraReportValue folder;           /* ExportReport: the picture folder; ExportResults: integer 0 */
    int32_t picture_kind;               /* 0 no pictures, 1 PDF, 2 JPEG */
    unsigned char report_header;
    unsigned char date_signature;
    unsigned char pdf_high_resolution;
    unsigned char pdf_compression;
    unsigned char pdf_embedded_fonts;
    unsigned char reserved1[3];
    int32_t jpeg_quality;
    int32_t jpeg_resolution;
    unsigned char jpeg_cut_page;
    unsigned char reserved2[3];
} LumoraExportParams;

/* What the program offers the library to call back. `host` is passed back unchanged. */
typedef struct LumoraReportHost {
    void* host;
    /* Report data and its hash: kept with the run and the saved result file rewritten. */
    void (*set_report_data_and_save)(void* host, const LumoraReportValue* data, const LumoraReportValue* hash);
    /* One field of a sample's patient record. */
    void (*set_sample_info_field)(void* host, const LumoraReportValue* sample, const LumoraReportValue* field,
                                  const LumoraReportValue* value);
    /* Writes the XML protocol of the loaded run. */
    void (*create_protocol_xml_file)(void* host);
    /* The program's progress display: shown with the percentage and text, or ended. */
    void (*show_report_progress)(void* host, unsigned char show, int32_t percent, const char* status);
    /* The report-form settings of the chosen test, stored and saved with the run. */
    void (*store_test_report_settings)(void* host, const LumoraReportValue* settings);
} LumoraReportHost;

/* Once after loading. forms is "forms", version "7.9", language 1033; reserved is 0. */
typedef void (*LumoraInitializeFn)(uint64_t application_window, const char* forms, const char* version, int32_t language,
                                   const LumoraReportHost* host, int32_t reserved);
/* The result panel inside parent_window, from the XML protocol file. select_tube is called with
 * a well name when the user picks a tube. */
typedef void (*LumoraSelectTubeFn)(void* host, const char* well_name);
typedef void (*LumoraShowResultsFn)(uint64_t parent_window, const char* xml_file, const char* analysis_name,
                                    const char* test_number, LumoraSelectTubeFn select_tube, void* host,
                                    unsigned char* shown, char** error_message);
typedef void (*LumoraCloseResultsFn)(void);
typedef void (*LumoraResizeResultsFormFn)(uint64_t parent_window);
/* 0: tubes by position, 1: by protocol numbering. */
typedef void (*LumoraChangePositionColInResultsFn)(int32_t by_protocol);
/* The wells not selected: a blank, then "," and a well name for each. */
typedef void (*LumoraChangeStatusTubesFn)(const char* deselected_wells);
/* The tube colours of the result panel per channel, as XML (see docs/export.md). */
typedef void (*LumoraGetGroupChannelsColorFn)(char** colors_xml);
typedef void (*LumoraProgressFn)(int32_t done, int32_t total, void* data);
typedef void (*LumoraPrepareReportsForXMLFileFn)(const char* xml_file, const char* analysis_name, int32_t reserved,
                                                 LumoraProgressFn progress, void* progress_data, char** error_message);
/* The prepared reports drawn into window; mode is 1. */
typedef void (*LumoraShowPreviewFn)(uint64_t window, int32_t mode, char** error_message);
typedef void (*LumoraClosePreviewFn)(void);
/* The report pictures of the protocol's samples written into params->folder (which does not
 * exist yet), of the kind params->picture_kind. */
typedef void (*LumoraExportReportFn)(const LumoraReportValue* xml_file, const LumoraExportParams* params,
                                     char** error_message);
/* The whole export file of a Cp_All run written at target_file. */
typedef void (*LumoraExportResultsFn)(const char* target_file, const LumoraExportParams* params, char** error_message);
/* Told after the user saved the result file. */
typedef void (*LumoraSaveCalculatedResultsToLMFn)(void);

/* Exported symbol names. */
#define LUMORA_REPORT_GET_FORM_INFO "GetReportFormInfo"
#define LUMORA_REPORT_SHOW_SETUP "ShowSetupDialog"
#define LUMORA_REPORT_FREE "ReportLibraryFree"
#define LUMORA_REPORT_GET_DISPLAY_INFO "GetQZRDisplayInfo"
#define LUMORA_REPORT_INITIALIZE "Initialize"
#define LUMORA_REPORT_SHOW_RESULTS "ShowResults"
#define LUMORA_REPORT_CLOSE_RESULTS "CloseResults"
#define LUMORA_REPORT_RESIZE_RESULTS "ResizeResultsForm"
#define LUMORA_REPORT_CHANGE_POSITION_COL "ChangePositionColInResults"
#define LUMORA_REPORT_CHANGE_STATUS_TUBES "ChangeStatusTubes"
#define LUMORA_REPORT_GROUP_CHANNELS_COLOR "GetGroupChannelsColor"
#define LUMORA_REPORT_PREPARE_REPORTS "PrepareReportsForXMLFile"
#define LUMORA_REPORT_SHOW_PREVIEW "ShowPreview"
#define LUMORA_REPORT_CLOSE_PREVIEW "ClosePreview"
#define LUMORA_REPORT_EXPORT_REPORT "ExportReport"
#define LUMORA_REPORT_EXPORT_RESULTS "ExportResults"
#define LUMORA_REPORT_SAVE_CALCULATED "SaveCalculatedResultsToLM"

#ifdef __cplusplus
}
#endif

#endif
