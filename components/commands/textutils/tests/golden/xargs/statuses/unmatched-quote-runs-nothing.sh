#@ input: "a it's"
xargs touch; ls
