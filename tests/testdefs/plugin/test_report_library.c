/* A stand-in for the outside report library with the forms the test editor names: "hla2"
 * (the HLA report, with settings of its own) and "quality" (a Cp_All calculation module with
 * two algorithms). Built a second time without ShowSetupDialog. */
#include <stdlib.h>
#include <string.h>

#include "testdefs/report_plugin.h"

#define EXPORT __attribute__((visibility("default")))

static char* Copy(const char* text) {
    size_t n = strlen(text) + 1;
    char* out = (char*)malloc(n);
    if (out) memcpy(out, text, n);
    return out;
}

#ifndef LUMORA_TEST_NO_SETUP
static char* Join3(const char* a, const char* b, const char* c) {
    size_t n = strlen(a) + strlen(b) + strlen(c) + 1;
    char* out = (char*)malloc(n);
    if (!out) return NULL;
    strcpy(out, a);
    strcat(out, b);
    strcat(out, c);
    return out;
}
#endif

EXPORT void ReportLibraryFree(char* text) { free(text); }

EXPORT void GetQZRDisplayInfo(const char* form_name, int32_t* kind, int32_t* major, int32_t* minor) {
    *kind = 7;
    *major = strcmp(form_name, "quality") == 0 ? 2 : 1;
    *minor = strcmp(form_name, "quality") == 0 ? 14 : 0;
}

EXPORT void GetReportFormInfo(const char* form_name, const char* algorithm, LumoraReportFormInfo* info) {
    if (strcmp(form_name, "hla2") == 0) {
        info->flags[1] = 1;
        info->flags[2] = 1;
        info->caption = Copy("HLA typing report");
        info->algorithms = Copy("");
        info->name_list = Copy("");
        return;
    }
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
EXPORT void ShowSetupDialog(const char* form_id, const char* program_name, const char* test_name,
                            const char* description_xml, int32_t mode, const char* settings_in, char** settings_out,
                            unsigned char* changed, char** error_message) {
    (void)program_name;
    (void)description_xml;
    if (strcmp(form_id, "hla2") != 0 && strcmp(form_id, "quality") != 0) {
        *error_message = Join3("Unknown report form \"", form_id, "\"");
        return;
    }
    if (mode != 2) {
        *error_message = Copy("Unexpected mode");
        return;
    }
    if (strcmp(settings_in, "keep") == 0) return; /* the user cancelled */
    *settings_out = Join3(settings_in, ";edited for ", test_name);
    *changed = 1;
}
#endif
