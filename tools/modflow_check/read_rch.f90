! Reads model.rch the way the recharge package of MODFLOW-2005 reads it:
! Item 1, then per stress period Item 5, the array control record (fixed
! "(I10,F10.0,A20,I10)" with the array on unit 20 in the given format, or
! INTERNAL with free-format rows) and NROW rows of NCOL values.
! Usage: read_rch NROW NCOL NSP; prints the options and the sum of all arrays.
program read_rch
  implicit none
  integer :: nrow, ncol, nsp, nrchop, irchcb, inrech, inirch, locat, iprn, i, j, isp, ios
  real :: cnstnt, total
  character(len=20) :: fmtin
  character(len=200) :: line, arg
  real, allocatable :: a(:,:)
  call get_command_argument(1, arg); read(arg,*) nrow
  call get_command_argument(2, arg); read(arg,*) ncol
  call get_command_argument(3, arg); read(arg,*) nsp
  allocate(a(ncol,nrow))
  open(20, file='model.rch', status='old', action='read')
  read(20,'(2I10)') nrchop, irchcb
  total = 0
  do isp = 1, nsp
    read(20,'(2I10)') inrech, inirch
    read(20,'(A)') line
    if (line(1:8) == 'Internal') then
      read(line(9:),*) cnstnt
      do i = 1, nrow
        read(20,*,iostat=ios) (a(j,i), j=1,ncol)
        if (ios /= 0) error stop 'free read failed'
      end do
    else
      read(line,'(I10,F10.0,A20,I10)') locat, cnstnt, fmtin, iprn
      if (locat /= 20) error stop 'bad locat'
      do i = 1, nrow
        read(20,fmtin,iostat=ios) (a(j,i), j=1,ncol)
        if (ios /= 0) error stop 'fixed read failed'
      end do
    end if
    total = total + sum(a)*cnstnt
  end do
  read(20,'(A)',iostat=ios) line
  if (ios == 0) error stop 'extra records'
  print '(A,I3,A,I3,A,ES14.6)', ' nrchop', nrchop, ' irchcb', irchcb, ' sum', total
end program
