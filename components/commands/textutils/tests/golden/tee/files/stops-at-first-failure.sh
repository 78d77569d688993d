echo hi | tee a nowhere/f b; ls
