// The exported functions of libTorlund.so and its load and unload steps. No error leaves an
// export: each logs the reason and returns its failure value.
#include <dlfcn.h>

#include <cstdio>
#include <exception>

#include "protodb/db_manager.h"
#include "protodb/torlund.h"
#include "protodb/torlund_log.h"

using lumora::torlund::TheManager;

namespace {

// A std::string must not be built from a null pointer, so a null argument is turned into the empty
// text first.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Runs an export's body behind two guards: without a manager the body never runs, and an exception
// ends here, since it must not travel into a C caller. The exports name Result themselves, because
// a plain 0 or nullptr would not give the type they return.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body)
{
    try {
        if (!TheManager) return failure;
        return body();
    } catch (const std::exception& error) {
        TL_LOG(lumora::torlund::kExceptionBanner);
        TL_LOG("exn.Message.c_str() = ", error.what());
    } catch (...) {
        TL_LOG(lumora::torlund::kExceptionBanner);
    }
    return failure;
}

void* LibraryBase()
{
    Dl_info info{};
    // dladdr finds the module that contains this function's own address, which gives the library's
    // base and not the host program's; the result is null when the lookup fails.
    if (dladdr(reinterpret_cast<void*>(&LibraryBase), &info) == 0) return nullptr;
    return info.dli_fbase;
}

// Runs while the loader brings the library in, before dlopen returns, so a client needs no call of
// its own to start it.
__attribute__((constructor)) void AttachLibrary()
{
    lumora::torlund::DllEntryPoint(LibraryBase(), 1);
}

// Runs on dlclose or at normal process exit.
__attribute__((destructor)) void DetachLibrary()
{
    lumora::torlund::DllEntryPoint(LibraryBase(), 0);
}

}  // namespace

extern "C" {

uint8_t _setDBConnection(const char* connectionText)
{
    return Guarded<uint8_t>(0, [&] { return TheManager->setConnection(Text(connectionText)) ? 1 : 0; });
}

tl_protocol* _readDBProtocol(int32_t id)
{
    return Guarded<tl_protocol*>(nullptr, [&] { return TheManager->protocols->LoadProtocol(id); });
}

tl_protocol* _getProtocolByBarCode(const char* barcode)
{
    return Guarded<tl_protocol*>(nullptr,
                                 [&] { return TheManager->protocols->LoadProtocolByBarcode(Text(barcode)); });
}

tl_protocol* _createProtocol(void)
{
    return Guarded<tl_protocol*>(nullptr, [&] { return TheManager->CreateProtocol(); });
}

int32_t _submitProtocol(tl_protocol* protocol)
{
    return Guarded<int32_t>(0, [&] { return TheManager->protocols->submitProtocol(protocol); });
}

int32_t _deleteProtocol(tl_protocol* protocol)
{
    return Guarded<int32_t>(0, [&] { return TheManager->protocols->DeleteProtocol(protocol); });
}

// Picks the DeleteProtocol overload that takes an id, so the client needs no record in hand.
uint8_t _deleteProtocolById(int32_t id)
{
    return Guarded<uint8_t>(0, [&] { return TheManager->protocols->DeleteProtocol(id) ? 1 : 0; });
}

// The failure value is 1 here, not 0: a missing manager or an exception gives the caller the same
// answer as a true from UncacheProtocol.
uint8_t _uncacheProtocol(tl_protocol* protocol)
{
    return Guarded<uint8_t>(1, [&] { return TheManager->UncacheProtocol(protocol) ? 1 : 0; });
}

const char* _lockProtocol(tl_protocol* protocol, const char* executor)
{
    return Guarded<const char*>("", [&] {
        // The text is kept in the manager, because a pointer into a local string would die with
        // this call. Locking and unlocking share lastExecutor, so each overwrites the other's
        // result.
        TheManager->lastExecutor = TheManager->protocols->setLockProtocol(true, protocol, Text(executor));
        return TheManager->lastExecutor.c_str();
    });
}

const char* _unlockProtocol(tl_protocol* protocol, const char* executor)
{
    return Guarded<const char*>("", [&] {
        TheManager->lastExecutor = TheManager->protocols->setLockProtocol(false, protocol, Text(executor));
        return TheManager->lastExecutor.c_str();
    });
}

int32_t _getOrders(TList* list)
{
    // A null list is answered with 0 before any query is made.
    return Guarded<int32_t>(0, [&] { return list ? TheManager->protocols->getOrders(list) : 0; });
}

uint8_t _getSamplesQueue(TList* list)
{
    return Guarded<uint8_t>(0, [&] { return list && TheManager->samples->getSamplesQueue(list) ? 1 : 0; });
}

int32_t _submitSample(tl_Sample* sample)
{
    return Guarded<int32_t>(0, [&] { return TheManager->samples->submitSample(sample); });
}

int32_t _submitSampleXmlReport(int32_t sampleId, const char* xml)
{
    return Guarded<int32_t>(0, [&] { return TheManager->samples->submitSampleXmlReport(sampleId, Text(xml)); });
}

int32_t _defineCallback(int32_t index, int32_t value)
{
    // On failure the caller gets its own value back instead of 0.
    return Guarded<int32_t>(value, [&] { return TheManager->DefineCallback(index, value); });
}

int32_t _getCRC(const char* text)
{
    // Not run through Guarded, so it answers without a manager too.
    return lumora::torlund::TorlundCrc(text ? std::string_view(text) : std::string_view());
}

int32_t _testTorlund(int32_t value)
{
    // There is no window system under the library; the text of the original's box goes to
    // the standard error stream instead.
    std::fputs("__declspec(dllexport)\n", stderr);
    return value + 1;
}

}  // extern "C"
