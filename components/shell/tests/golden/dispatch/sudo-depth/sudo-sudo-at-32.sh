#@ depth: 32
sudo -u bob sudo whoami; whoami
