/* A tiny shared object for the LoadLibraryA tests. */
int AddProcedure(unsigned* a, unsigned* b, unsigned* flags) {
  *a += *b;
  *flags = 0;
  return 1;
}
