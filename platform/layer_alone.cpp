// The program each layer is linked into whole, with only the layers it says
// it uses (see dlg_add_layer): it is never run; that it links is the check.
int main() { return 0; }
