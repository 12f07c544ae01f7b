// Linked with the whole issuing library and the program library below it, without the editors and
// the bridges: the link fails when an issuing stage calls into either of them.
int main() {
    return 0;
}
