// The Latin-1 character entities of HTML (nbsp to yuml, codes 160 to 255):
// their names as a keyword list, the lengths of the names and their codes.
// The parser decodes every name of the full table (HtmlEntities, made from
// entities.txt); these are the Latin-1 part of it in the keyword form of the
// library, for code that looks names up with FindToken.
#include "html/html_private.h"

// Item n (from 1) is the name of the code 159 + n, with its ";".
const char HTMLKeys[] = ","
                        "nbsp;,"
                        "iexcl;,"
                        "cent;,"
                        "pound;,"
                        "curren;,"
                        "yen;,"
                        "brvbar;,"
                        "sect;,"
                        "uml;,"
                        "copy;,"
                        "ordf;,"
                        "laquo;,"
                        "not;,"
                        "shy;,"
                        "reg;,"
                        "macr;,"
                        "deg;,"
                        "plusmn;,"
                        "sup2;,"
                        "sup3;,"
                        "acute;,"
                        "micro;,"
                        "para;,"
                        "middot;,"
                        "cedil;,"
                        "sup1;,"
                        "ordm;,"
                        "raquo;,"
                        "frac14;,"
                        "frac12;,"
                        "frac34;,"
                        "iquest;,"
                        "Agrave;,"
                        "Aacute;,"
                        "Acirc;,"
                        "Atilde;,"
                        "Auml;,"
                        "Aring;,"
                        "AElig;,"
                        "Ccedil;,"
                        "Egrave;,"
                        "Eacute;,"
                        "Ecirc;,"
                        "Euml;,"
                        "Igrave;,"
                        "Iacute;,"
                        "Icirc;,"
                        "Iuml;,"
                        "ETH;,"
                        "Ntilde;,"
                        "Ograve;,"
                        "Oacute;,"
                        "Ocirc;,"
                        "Otilde;,"
                        "Ouml;,"
                        "times;,"
                        "Oslash;,"
                        "Ugrave;,"
                        "Uacute;,"
                        "Ucirc;,"
                        "Uuml;,"
                        "Yacute;,"
                        "THORN;,"
                        "szlig;,"
                        "agrave;,"
                        "aacute;,"
                        "acirc;,"
                        "atilde;,"
                        "auml;,"
                        "aring;,"
                        "aelig;,"
                        "ccedil;,"
                        "egrave;,"
                        "eacute;,"
                        "ecirc;,"
                        "euml;,"
                        "igrave;,"
                        "iacute;,"
                        "icirc;,"
                        "iuml;,"
                        "eth;,"
                        "ntilde;,"
                        "ograve;,"
                        "oacute;,"
                        "ocirc;,"
                        "otilde;,"
                        "ouml;,"
                        "divide;,"
                        "oslash;,"
                        "ugrave;,"
                        "uacute;,"
                        "ucirc;,"
                        "uuml;,"
                        "yacute;,"
                        "thorn;,"
                        "yuml;,";

// The byte length of each name in HTMLKeys, its ";" included, indexed by the item number from 1.
// Index 0 holds 0 and stands for the empty item before the list's first comma, so all three tables
// line up on the same n. For example, item 1 is "nbsp;", so HTMLKeySizes[1] is 5, and item 10 is
// "copy;", so HTMLKeySizes[10] is 5. Adding a name to HTMLKeys needs its length here and its code
// in HTMLChars, at the same position.
const int HTMLKeySizes[97] = {
    0, 5, 6, 5, 6, 7, 4, 7, 5, 4, 5, 5, 6, 4, 4, 4, 5, 4, 7, 5, 5, 6, 6, 5, 7,
    6, 5, 5, 6, 7, 7, 7, 7, 7, 7, 6, 7, 5, 6, 6, 7, 7, 7, 6, 5, 7, 7, 6, 5, 4,
    7, 7, 7, 6, 7, 5, 6, 7, 7, 7, 6, 5, 7, 6, 6, 7, 7, 6, 7, 5, 6, 6, 7, 7, 7,
    6, 5, 7, 7, 6, 5, 4, 7, 7, 7, 6, 7, 5, 7, 7, 7, 7, 6, 5, 7, 6, 5,
};

// The code of each name, indexed like HTMLKeySizes. Entry n is 159 + n for n from 1 to 96, so
// HTMLChars[1] is 160 for "nbsp;" and HTMLChars[10] is 169 for "copy;". Entry 0 pairs with the
// empty item and holds 0. An unsigned char is enough, since every code here is at most 255.
const unsigned char HTMLChars[97] = {
    0,   160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192,
    193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
    210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243,
    244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};
