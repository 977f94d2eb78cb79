/*
 * Makes and frees the protocol and sample records with the malloc family, so that C clients can
 * replace their texts with the same allocator. A text member added to a record must join the list
 * in both its New and its Destroy function.
 */
#include "protodb/tl_objects.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace lumora::torlund {

void AssignText(char*& field, std::string_view value)
{
    // The copy is made before the old text is freed, so value may point into field itself, and a
    // failed allocation leaves field untouched.
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (!copy) throw std::bad_alloc();
    if (!value.empty()) std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    std::free(field);
    field = copy;
}

namespace {

template <typename Record>
Record* NewZeroed()
{
    // Zeroed bytes make the text members null, which the std::free in AssignText accepts when the
    // first text is set.
    auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
    if (!record) throw std::bad_alloc();
    return record;
}

}  // namespace

tl_protocol* NewProtocol()
{
    auto* p = NewZeroed<tl_protocol>();
    for (char** text : {&p->barcode_plate_bio, &p->barcode_plate_spec, &p->barcode_plate_pcr, &p->creator,
                        &p->comments, &p->xdata})
        AssignText(*text, {});
    return p;
}

tl_Sample* NewSample()
{
    auto* s = NewZeroed<tl_Sample>();
    for (char** text : {&s->barcode, &s->fullname, &s->creator, &s->comments, &s->barcode_sample, &s->test_name,
                        &s->test_barcode})
        AssignText(*text, {});
    return s;
}

void DestroyProtocol(tl_protocol* p)
{
    if (!p) return;
    for (char* text : {p->barcode_plate_bio, p->barcode_plate_spec, p->barcode_plate_pcr, p->creator, p->comments,
                       p->xdata})
        std::free(text);
    std::free(p);
}

void DestroySample(tl_Sample* s)
{
    if (!s) return;
    for (char* text : {s->barcode, s->fullname, s->creator, s->comments, s->barcode_sample, s->test_name,
                       s->test_barcode})
        std::free(text);
    std::free(s);
}

}  // namespace lumora::torlund
