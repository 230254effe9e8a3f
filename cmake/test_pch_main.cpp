// The precompiled Qt headers the test programs share are built for this empty program.
int main()
{
    return 0;
}
