# Writes the schema script as a C++ string constant.
file(READ ${IN} content)
file(WRITE ${OUT} "namespace central {\nextern const char kCentralSchema[] = R\"schema(${content})schema\";\n}\n")
