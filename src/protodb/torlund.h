/* The C interface of libTorlund.so: run protocols, orders and samples of a laboratory database
   for outside clients. Every object handed out stays owned by the library's caches. */
#ifndef LUMORA_TORLUND_H
#define LUMORA_TORLUND_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Texts of the records are NUL-terminated UTF-8, allocated with malloc and owned by the record;
   the library never leaves one null. A client that changes a text uses tl_SetText, which frees
   the old text and stores a copy, so library and client free with the same allocator. */
static inline void tl_SetText(char** field, const char* value)
{
    size_t length = value ? strlen(value) : 0;
    char* copy = (char*)malloc(length + 1);
    if (!copy) return;
    if (length) memcpy(copy, value, length);
    copy[length] = '\0';
    free(*field);
    *field = copy;
}

/* A run protocol with its plates and stage dates. Dates are OLE Automation dates (days since
   30 December 1899, the fraction the time of day); 0 means none. id 0: not yet saved. */
typedef struct tl_protocol {
    int32_t id;
    int32_t code_test;
    int32_t code_extraction;
    int32_t code_setup;
    char* barcode_plate_bio;  /* the registration number; required for an upload */
    char* barcode_plate_spec;
    char* barcode_plate_pcr;
    double dtextraction;
    double dtsetup;
    double dtpcr;
    double dtanalysis;
    double changedate;
    char* creator;
    char* comments;
    char* xdata;
} tl_protocol;

/* A sample with its patient and test. apos and bpos are set by the client. */
typedef struct tl_Sample {
    int32_t id;
    int32_t idpatient;
    char* barcode;
    char* fullname;
    uint8_t gender;  /* bool */
    double birthday;
    double datechange;
    char* creator;
    char* comments;
    int32_t idprotocol;
    char* barcode_sample;
    uint8_t xdata;  /* bool */
    int32_t apos;
    int32_t bpos;
    int32_t test_code;
    char* test_name;
    char* test_barcode;
} tl_Sample;

/* A list of untyped pointers owned by the client: start it zeroed, the library appends
   (growing Items with realloc), and the client releases it with TList_Clear. */
typedef struct TList {
    void** Items;
    int32_t Count;
    int32_t Capacity;
} TList;

static inline void TList_Clear(TList* list)
{
    free(list->Items);
    list->Items = NULL;
    list->Count = 0;
    list->Capacity = 0;
}

/* Text arguments are NUL-terminated; a null pointer counts as the empty text. The text results
   of _lockProtocol and _unlockProtocol stay valid until the next call of either. */
uint8_t _setDBConnection(const char* connectionText);
tl_protocol* _readDBProtocol(int32_t id);
tl_protocol* _getProtocolByBarCode(const char* barcode);
tl_protocol* _createProtocol(void);
int32_t _submitProtocol(tl_protocol* protocol);
int32_t _deleteProtocol(tl_protocol* protocol);
uint8_t _deleteProtocolById(int32_t id);
uint8_t _uncacheProtocol(tl_protocol* protocol);
const char* _lockProtocol(tl_protocol* protocol, const char* executor);
const char* _unlockProtocol(tl_protocol* protocol, const char* executor);
int32_t _getOrders(TList* list);
uint8_t _getSamplesQueue(TList* list);
int32_t _submitSample(tl_Sample* sample);
int32_t _submitSampleXmlReport(int32_t sampleId, const char* xml);
int32_t _defineCallback(int32_t index, int32_t value);
int32_t _getCRC(const char* text);
int32_t _testTorlund(int32_t value);

#ifdef __cplusplus
}
#endif

#endif
