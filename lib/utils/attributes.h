// Attributes the library's own code gives its functions: ZV_PRINTF has the
// compiler check a printf format (the public headers use a macro of their
// own, undefined at their end, so that programs see neither).
#pragma once

#define ZV_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
