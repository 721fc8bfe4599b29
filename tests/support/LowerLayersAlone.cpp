// Linked with every object of the platform and core libraries and nothing but Qt Core and Qt
// Network: the build fails when one of them needs the toolkit or a layer above it.
int main()
{
    return 0;
}
