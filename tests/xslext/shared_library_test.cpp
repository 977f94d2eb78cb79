// libPellarix.so as a host loads it: only the C entry points are visible, and the functions
// they register work in a transform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "xslext/xsl_runner.h"

namespace {

// Each test loads the library afresh and closes it again. RTLD_NOW resolves every function at load
// time, so an unresolved one fails in SetUp with the dlerror text and not in the middle of a test.
// RTLD_LOCAL keeps the library's symbols out of the global scope.
class SharedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path path = std::filesystem::path(LUMORA_TEST_LIB_DIR) / "libPellarix.so";
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs when the load failed in SetUp, and then there is no handle to close.
        if (handle_ != nullptr) dlclose(handle_);
    }
    template <typename Fn>
    Fn Symbol(const char* name) {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    void* handle_ = nullptr;
};

TEST_F(SharedLibrary, ExportsTheCEntryPointsOnly) {
    EXPECT_NE(dlsym(handle_, "Pellarix_RegisterExtensions"), nullptr);
    EXPECT_NE(dlsym(handle_, "Pellarix_UnregisterExtensions"), nullptr);
    EXPECT_NE(dlsym(handle_, "Pellarix_RegisterTransformExtensions"), nullptr);
    // These are the mangled names of two C++ functions. A changed signature changes the mangled
    // name, so the text here must follow it for the check to keep its meaning.
    EXPECT_EQ(dlsym(handle_, "_ZN6lumora8pellarix14ExtractBetweenESt17basic_string_viewIcSt11char_traitsIcEES4_S4_"),
              nullptr);
    EXPECT_EQ(dlsym(handle_, "_ZN6lumora8pellarix15SetNumberLocaleERKNS0_12NumberLocaleE"), nullptr);
}

TEST_F(SharedLibrary, RegisteredFunctionsRunInATransformAndCanBeWithdrawn) {
    using Register = int (*)(const char*);
    using Unregister = void (*)(const char*);
    using RegisterOne = int (*)(void*, const char*);
    const auto reg = Symbol<Register>("Pellarix_RegisterExtensions");
    const auto unreg = Symbol<Unregister>("Pellarix_UnregisterExtensions");
    const auto regOne = Symbol<RegisterOne>("Pellarix_RegisterTransformExtensions");
    ASSERT_TRUE(reg != nullptr && unreg != nullptr && regOne != nullptr);
    const std::string uri = "urn:lumora:test:shared";
    const std::string style = lumora::test::ValueOfStylesheet("x:Extract(/d, 'name:', ';')", uri);
    const std::string xml = "<d>Name: Ivan; Age: 30</d>";

    // A null or empty namespace is refused with 0.
    EXPECT_EQ(reg(nullptr), 0);
    EXPECT_EQ(reg(""), 0);
    ASSERT_EQ(reg(uri.c_str()), 1);
    const lumora::test::TransformOutcome r = lumora::test::RunTransform(style, xml);
    EXPECT_TRUE(r.ok) << r.errors;
    EXPECT_EQ(r.output, "[ Ivan]");
    unreg(uri.c_str());
    EXPECT_FALSE(lumora::test::RunTransform(style, xml).ok);

    // The namespace was withdrawn above, so this run can succeed only through the registration
    // made on its own context.
    const lumora::test::TransformOutcome one =
        lumora::test::RunTransform(style, xml, [&](xsltTransformContextPtr ctxt) { EXPECT_EQ(regOne(ctxt, uri.c_str()), 1); });
    EXPECT_TRUE(one.ok) << one.errors;
    EXPECT_EQ(one.output, "[ Ivan]");
    EXPECT_EQ(regOne(nullptr, uri.c_str()), 0);
}

}  // namespace
