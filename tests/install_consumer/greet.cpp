// Calls greet in the shared library; its result becomes the exit status.
int greet(int argc, char** argv);

int main(int argc, char** argv) { return greet(argc, argv); }
