/* The C interface of libPellarix.so: makes the XSL extension functions known to libxslt under a
   namespace URI of the caller's choice. Each call returns 1 on success, 0 on failure. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* For every later transform of the process (libxslt's module function table). */
int Pellarix_RegisterExtensions(const char* namespaceUri);
void Pellarix_UnregisterExtensions(const char* namespaceUri);
/* For one transform only; transformContext is an xsltTransformContextPtr. */
int Pellarix_RegisterTransformExtensions(void* transformContext, const char* namespaceUri);

#ifdef __cplusplus
}
#endif
